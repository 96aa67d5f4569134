// A grey picture as an 8-bit greyscale PNG file.
#pragma once

#include <vector>

#include "images/grey_image.h"

// The bytes of the PNG file of `image`, encoded by libpng with the program's
// floating-point traps masked. libpng fails here only for want of memory,
// which ends the run as a heap overflow (runtime error 203).
std::vector<unsigned char> EncodeGreyPng(const GreyImage& image);
