// Whether a descriptor is a terminal that a line redrawn in place (a carriage
// return and the erase-to-end escape) can be shown on.
#pragma once

bool IsTerminal(int fd);
