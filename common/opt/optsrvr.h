// Options from the server: applying one server option item, and the forced test.
#pragma once
#include "common/opt/optobj.h"

RetCode optIsOptServerForced(optionObject *obj, uint16 id, int *forced);
RetCode optApplyServerOption(optionObject *obj, uint16 id, char *value, int force);
