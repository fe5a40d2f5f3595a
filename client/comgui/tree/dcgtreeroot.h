// The machine node at the root of a function's selection tree, named after a node of the session.
#pragma once

class DcgFileSystemTree;
struct Sess_o;

// The machine named by the session's attr (a node name of up to 64 bytes; empty without a
// session) inserted as the tree's root, loaded (bNotify as for cgLoadNode) and expanded. The
// root's link, or none when the node could not be made.
void *dcgRootMachine(DcgFileSystemTree *tree, Sess_o *session, int attr, int bNotify = 1);
