// Readers of the backup and archive query answers and the conversion of a network attribute block.
#pragma once
#include "common/ut/hvrc.h"
#include <cstddef>
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"

struct Sess_o;
struct Attrib;
struct ServerAttrib;

// Data areas of the answers.
enum { CU_BACKQRYRESP_DATA = 66, CU_BACKQRYRESPE_DATA = 94, CU_BACKACTIVEQRYRESP_DATA = 36,
       CU_ARCHQRYRESP_DATA = 69, CU_ARCHQRYRESPE_DATA = 97, CU_ARCHDESCQRYRESP_DATA = 44 };
// The portable block's header length and the old form's fixed part.
enum { NET_ATTRIB_HDR_LEN = 20, NET_ATTRIB_OLD_HDR_LEN = 10 };

// The next object of a backup answer (BackQryResp, BackQryRespEnhanced2 or BackActiveQryResp):
// path and name with the delimiter back at the front of the name (pathSize and nameSize bytes
// with the NUL), the attribute record and the server's attributes. An object whose names or
// attribute block leave the verb, do not fit the buffers, or cannot be converted is skipped
// with an error-log record and the next verb is read. Results: 0 one object; 121 end of the
// answer; 2 nothing matched; another abort reason; 136 an unexpected verb; a receive failure.
// fsID and sAttr may be null only for BackActiveQry answers.
RetCode cuGetBackQryResp(Sess_o *sess, uint32 *fsID, char *path, size_t pathSize, char *name,
                         size_t nameSize, Attrib *attrib, ServerAttrib *sAttr);
// The same for ArchQryResp and ArchQryRespEnhanced2; the description (may be null) is copied
// unconverted, and an over-long one skips the object like an over-long name.
RetCode cuGetArchQryResp(Sess_o *sess, uint32 *fsID, char *path, size_t pathSize, char *name,
                         size_t nameSize, Attrib *attrib, ServerAttrib *sAttr,
                         char *description, size_t descSize);
// As cuGetBackQryResp (archive false) or cuGetArchQryResp, for a restore or retrieve list: an
// object whose name holds a NUL is not skipped but returned as RC_UNUSABLE_SERVER_NAME, path and
// name showing it (\x00), so that it is refused by name; the next call reads on.
RetCode cuGetRestQryResp(Sess_o *sess, hvBool_t archive, uint32 *fsID, char *path,
                         size_t pathSize, char *name, size_t nameSize, Attrib *attrib,
                         ServerAttrib *sAttr, char *description, size_t descSize);
// The next ArchDescQryResp; each output may be null. A Confirm of the server is answered yes
// when continueFlag is 1, else no. Results as above, with RC_ROOT_READ_ONLY in place of 121
// after a declined Confirm in this call.
RetCode cuGetArchDescQryResp(Sess_o *sess, char *description, size_t descSize, char *second,
                             size_t secondSize, uint32 *value, char *third, size_t thirdSize,
                             nfDate *date, uint8 *byteValue, uint32 continueFlag);

// The network attribute block of length bytes into attrib: 0, RC_BAD_ATTRIB_BLOCK for a block
// this client cannot take or one whose parts lie beyond length (attrib then as it was), or the
// option object's failure.
RetCode NetToAttrib(Attrib *attrib, const uint8 *block, uint32 length);
// The platform-dependent part of block into attrib.
void NetDepToAttribDep(const uint8 *block, Attrib *attrib, const uint8 *dependent, uint16 dependentLength);
// The text of a media-class byte ("UNKNOWN" for a value without one).
const char *GetMediaClassName(uint8 code);
