// Tables that stack on a narrow screen: each row becomes a block of its
// cells one under another, every cell labelled with its column's heading,
// so that a table of many columns needs no scrolling on a phone.
#pragma once

#include <string>

// The page `html` with every <table> given the class "stack" (added to a
// class it has) and, in a table with a <thead>, every body cell the
// attribute data-label holding the text of its column's heading (its tags
// removed; a cell spanning columns takes the first one's, and counts for
// all it spans). The style sheet decides when the class stacks.
std::string StackTables(const std::string& html);
