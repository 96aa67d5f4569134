// A C++ program that does nothing, linked as zonal is: the cost of starting
// and ending a process, which a run that stops at once (a missing file) is
// measured against.
int main() { return 1; }
