// A window on the user's display that shows a raster until the user is done
// with it. The window library (SDL2) is loaded only here, at run time, so runs
// that never show a picture do not pay for loading it, and the program runs
// where it is not installed.
#pragma once

#include <string>
#include <string_view>

#include "picture/raster.h"

// Shows raster in a window and waits; returns true once the wait has ended and
// the window is closed again.
//
// Returns false, having shown nothing, when there is no display to show it
// on: neither DISPLAY nor WAYLAND_DISPLAY is set to a non-empty value, none of
// the displays named answers within 2 s (XDisplayAnswers,
// WaylandDisplayAnswers; SDL is then not loaded, and only the displays that
// answered are offered to it), libSDL2-2.0.so.0 cannot be loaded or lacks one
// of the functions used, its video cannot be started, its video driver is
// "dummy" or "offscreen", or the window or the surface for its pixels cannot
// be made.
//
// The window is titled Utf8Caption(caption) and holds the raster pixel for
// pixel, 640 x 480, each pixel enlarged to a square of s x s with a whole s
// on a display of 192 dots per inch or more (as far as the desktop allows).
// The wait ends when Enter (or the keypad's Enter) is pressed in the window,
// when a line (or the end) arrives on standard input, or when the window is
// closed. Nothing is written to the console meanwhile. Standard input is read
// byte by byte, so no more than its own line is taken; a failing read ends the
// run with a runtime error. The program's floating-point traps are masked from
// the loading of the library to the end. The library stays loaded after
// return: its helper threads and exit handlers may still refer to its code.
bool ShowRasterInWindow(const Raster& raster, std::string_view caption);

// The caption as the UTF-8 text that window titles take: valid UTF-8
// sequences are kept, any other byte is read as Latin-1 (the likeliest origin
// of a title typed on an older system) and control characters become spaces.
std::string Utf8Caption(std::string_view caption);
