// Option defaults and the directories and names derived from the environment.
#pragma once
#include <cstddef>
#include "common/opt/optobj.h"

// Creation 1 zeroes the record first and writes the creation-only defaults too. 109 for an
// incomplete object.
RetCode optSetOptionDefaults(optionObject *obj, int creation);
RetCode optEnvVarInit(optionObject *obj);
RetCode optNwEnvVarInit(optionObject *obj, void *arg);
RetCode optEnvVarInitialize(optionObject *obj, void *arg);
// dir, then delimiter when dir is not empty, then file; cut to outSize bytes.
void optBuildFullName(optionObject *obj, const char *dir, const char *file, const char *delimiter,
                      char *out, size_t outSize);
