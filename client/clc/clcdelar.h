// DELETE ARCHIVE of hvkc.
#pragma once

struct Sess_o;

// DELETE ARCHIVE: 0, 1 (sign-on failed or not allowed), -1 (reported), 4 when a
// copy was refused, or the code of the failed deletion.
int HvcDeleteArchive(Sess_o *session);
