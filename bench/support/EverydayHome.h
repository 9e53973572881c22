#pragma once

#include "SearchCorpus.h"

// A home as a user has it: `textCount` files whose text is everyday English
// (letters, bills, notes, screenshots of settings; 100 to 4,000 words each,
// so words like "with" and "file" hold "wi" and "fi" in nearly every text),
// named as people and programs name them, held in memory (no files). The
// same arguments give the same home, apart from dates.
SearchCorpus generateEverydayHome(int textCount);
