// The measurement of the file space a file specification names.
#pragma once
#include "common/unx/psfsinfo.h"

struct fileSpec_t;

// Measures the file space of fileSpec (GetFSInfo), with the file-space name in info.
RetCode fioStatFS(fileSpec_t *fileSpec, fsInfo_t *info);
