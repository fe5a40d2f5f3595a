// Option loaders of every communication method: option values into blocks, fields by index.
#pragma once
#include "common/com/commobj.h"

// Per method: LoadOptions copies the method's option values into block; LoadCommObjOptions
// copies a block field by field into the object's own; Set/GetCommObjOption move one field by
// index (1, or 0 for an index out of range and nothing changed).
void TcpLoadOptions(commInfo *block, const clientOptions *options);
void TcpLoadCommObjOptions(commObj *obj, const commInfo *block);
int  TcpSetCommObjOption(commObj *obj, uint8 index, const void *value);
int  TcpGetCommObjOption(commObj *obj, uint8 index, void *out);

void CpicLoadOptions(commInfo *block, const clientOptions *options);
void CpicLoadCommObjOptions(commObj *obj, const commInfo *block);
int  CpicSetCommObjOption(commObj *obj, uint8 index, const void *value);
int  CpicGetCommObjOption(commObj *obj, uint8 index, void *out);

void IpxLoadOptions(commInfo *block, const clientOptions *options);
void IpxLoadCommObjOptions(commObj *obj, const commInfo *block);
int  IpxSetCommObjOption(commObj *obj, uint8 index, const void *value);
int  IpxGetCommObjOption(commObj *obj, uint8 index, void *out);

void NbLoadOptions(commInfo *block, const clientOptions *options);
void NbLoadCommObjOptions(commObj *obj, const commInfo *block);
int  NbSetCommObjOption(commObj *obj, uint8 index, const void *value);
int  NbGetCommObjOption(commObj *obj, uint8 index, void *out);

void NpLoadOptions(commInfo *block, const clientOptions *options);
void NpLoadCommObjOptions(commObj *obj, const commInfo *block);
int  NpSetCommObjOption(commObj *obj, uint8 index, const void *value);
int  NpGetCommObjOption(commObj *obj, uint8 index, void *out);

void ShmLoadOptions(commInfo *block, const clientOptions *options);
void ShmLoadCommObjOptions(commObj *obj, const commInfo *block);
int  ShmSetCommObjOption(commObj *obj, uint8 index, const void *value);
int  ShmGetCommObjOption(commObj *obj, uint8 index, void *out);
