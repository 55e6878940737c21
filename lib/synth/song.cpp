/*
 * Measures length in steps: a part's is the sum of its notes and rests, a song's its longest
 * part's.
 */
#include "lib/synth/song.h"

#include <algorithm>

int64_t Part::steps() const {
    int64_t sum = 0;
    for (const Note& note : notes)
        sum += note.steps;
    return sum;
}

int64_t Song::steps() const {
    int64_t longest = 0;
    for (const Part& part : parts)
        longest = std::max(longest, part.steps());
    return longest;
}
