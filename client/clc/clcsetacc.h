// SET ACCESS of hvkc: one access rule for another node or owner.
#pragma once

// SET ACCESS type filespec node [user]: 0, 1, or the server's code.
int SetAccess();
