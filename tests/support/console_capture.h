// Runs a piece of a test with the console redirected: standard input read from
// given bytes, standard output collected, both restored afterwards.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/run_program.h"

// Runs `body` with standard input read from `input` and standard output
// collected; returns what was written.
template <class Body>
std::string WithConsole(const std::string& input, Body body) {
  ScratchDirectory dir;
  dir.Write("in", input);
  std::fflush(stdout);
  int savedIn = ::dup(STDIN_FILENO);
  int savedOut = ::dup(STDOUT_FILENO);
  int in = ::open((dir.path() / "in").c_str(), O_RDONLY);
  int out = ::open((dir.path() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(in, STDIN_FILENO);
  ::dup2(out, STDOUT_FILENO);
  ::close(in);
  ::close(out);
  body();
  ::dup2(savedIn, STDIN_FILENO);
  ::dup2(savedOut, STDOUT_FILENO);
  ::close(savedIn);
  ::close(savedOut);
  return dir.Read("out");
}
