// Wildcard match of a name against a pattern on wide characters: 0x18 any run, 0x19 any one.
#pragma once
#include <cstddef>

enum { VEQ_MATCH_ANY_RUN = 0x18, VEQ_MATCH_ANY_ONE = 0x19 };

// name and pattern are nameLen and patLen bytes of multibyte text (no NUL needed). 1 on a
// match, 0 otherwise (also when working memory cannot be had).
int Match(const char *name, size_t nameLen, const char *pattern, size_t patLen);
