# All from Debian: see scripts/packages.txt.
find_package(Threads REQUIRED)
find_package(Eigen3 REQUIRED NO_MODULE)
find_package(PkgConfig REQUIRED)

pkg_check_modules(FFTW REQUIRED IMPORTED_TARGET fftw3 fftw3f)
pkg_check_modules(SoundTouch REQUIRED IMPORTED_TARGET soundtouch)
pkg_check_modules(RubberBand REQUIRED IMPORTED_TARGET rubberband)
pkg_check_modules(SampleRate REQUIRED IMPORTED_TARGET samplerate)
pkg_check_modules(SoX REQUIRED IMPORTED_TARGET sox)
pkg_check_modules(Ebur128 REQUIRED IMPORTED_TARGET libebur128)
pkg_check_modules(SndFile REQUIRED IMPORTED_TARGET sndfile)
