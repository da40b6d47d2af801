// A library that has the first of TensorFlow's entry points and none of the others.

extern "C" [[gnu::visibility("default")]] const char* TF_Message(const void*) {
    return "";
}
