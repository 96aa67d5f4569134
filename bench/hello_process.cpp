// A C++ program built the ordinary way (the shared C++ runtime, its streams
// initialised) that writes one line, as an error run does: the start-up cost
// of a typical C++ tool, the second yardstick for a run that stops at once.
#include <iostream>

int main() {
  std::cout << "missing.txt not found.\r\n";
  return 1;
}
