#include "input/token_reader.h"
