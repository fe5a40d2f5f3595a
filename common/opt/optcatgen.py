# Generates the keyword table, the option table and the default table from optcat.tbl.
#
# Usage: optcatgen.py optcat.tbl output.cpp
# Every row is checked before anything is written: a row whose columns disagree (a rule on the
# wrong value type, a range that does not fit its field, a default that does not fit, two rows
# of one id or one field that differ) stops the build with the row named.
import re
import sys

ENV_BITS = {
    'ENV_DOS': 0x2, 'ENV_NETWARE': 0x4, 'ENV_QOR': 0x8, 'ENV_UNIX': 0x10, 'ENV_WIN': 0x20,
    'ENV_WINNT': 0x40, 'other': 0x80, 'ENV_MACOS': 0x200, 'ENV_RBS': 0x10000,
    'ENV_RBSGUI': 0x20000, 'ENV_MBCS': 0x40000, 'ENV_SPACEMGT': 0x80000,
    'ENV_QOR_MBCS': 0x100000, 'ENV_VRN_32BIT': 0x200000, 'ENV_OMBREL': 0x400000,
    'ENV_SLOW_GETCWD': 0x1000000, 'ENV_LARGEBUFFERS': 0x4000000,
}
ENV_ANY = 0xFFFFFFFF
CLIENT_BITS = {'B': 0x1, 'AD': 0x2, 'GB': 0x4, 'GA': 0x8, 'GS': 0x10, 'SM': 0x20, 'API': 0x40,
               'DC': 0x80, 'DA': 0x100}
VALID_BITS = {'C': 0x1, 'S': 0x2, 'U': 0x4, 'I': 0x8, 'D': 0x10}
RULES = {'None': 0, 'Toggle': 1, 'NotNull': 2, 'StringLength': 3, 'IsDigit': 4, 'MinMax': 6,
         'DefMinMax': 7, 'QuotedStringLength': 8, 'AbsolutePath': 10, 'Function': 11,
         'DialMode': 12, 'CommMethod': 13, 'Format': 14, 'IpxAddress': 15, 'IpxSocket': 16,
         'TcpBufferSize': 18, 'PasswordAccess': 19, 'IncludeExclude': 20, 'ShortOptForm': 21,
         'IcsServerName': 22, 'AllLocal': 23, 'ErrorLogName': 24, 'OptFile': 25}
TRANSFORMS = ['None', 'BaudRate', 'DialMode', 'FileSize', 'KilobyteToByte', 'ModeName',
              'FullSpace', 'TcpWindowSize', 'Replace', 'ScheduleCmd', 'NoUpper',
              'TraceFileLength', 'DateFormat', 'NumberFormat', 'TimeFormat', 'PhoneNumber',
              'QuietVerbose', 'SchedCompleteAction', 'SchedMode', 'TestFlag', 'TraceFlag',
              'TraceFile', 'ErrorLog', 'IcsServerName', 'NwIgnoreCompressBit']
CALLBACKS = {'optGeneralCallBack', 'optDomainCallBack', 'optMountPointCallBack',
             'optFsTypeCallBack', 'optUserGroupCallBack', 'optLanguageCallBack',
             'optMachineNameCallBack', 'optLogRetentionCallBack', 'optSchedRunsCallBack',
             'optFlagCallBack', 'optMatchCharCallBack', 'optNWUserCallBack',
             'optRevokeAccessCallBack'}

# Value column -> (type name, C type of the field, numeric range or None).
SCALARS = {
    'i16': ('hvInt16Type', 'int16', (-32768, 32767)),
    'u16': ('hvUint16Type', 'uint16', (0, 65535)),
    'u16 mask': ('hvUint16Type', 'uint16', (0, 65535)),
    'i32': ('hvInt32Type', 'int32', (-2**31, 2**31 - 1)),
    'u32': ('hvUint32Type', 'uint32', (0, 2**32 - 1)),
    'bool': ('hvBoolType', 'hvBool_t', (0, 1)),
    'u8': ('hvUint8Type', 'uint8', (0, 255)),
    'char': ('charType', 'char', (0, 255)),
}
LISTS = {
    'statement list': ('OptInclExclPtrType', 'OptInclExcl_t *'),
    'exclude list': ('OptDirExclPtrType', 'OptDirExcl_t *'),
    'domain list': ('DomainEntryPtrType', 'DomainEntry_t *'),
    'name list': ('FSnameEntryPtrType', 'FSnameEntry_t *'),
    'NetWare entries': ('nwPasswordEntryPtrType', 'void *'),
}


class RowError(Exception):
    pass


def parse_value(row):
    """Type name, arraySize, C type of the field ('' for none) and numeric range."""
    val, rule, field = row['value'], row['rule'], row['field']
    if val == '(program)':
        # Options their programs store themselves; a field only where a default is given.
        if rule == 'Toggle':
            val = 'i32'
        elif rule == 'StringLength':
            val = 'text 65'
        else:
            val = 'text pointer'
    elif val == '(trace)':
        val = 'text pointer'
    if val in SCALARS:
        t, c, rng = SCALARS[val]
        return t, 0, c, rng
    if val in LISTS:
        t, c = LISTS[val]
        return t, 0, c, None
    if val == 'text pointer':
        return 'charPtrType', 0, 'char *', None
    m = re.fullmatch(r'(\d+) text pointers', val)
    if m:
        return 'charPtrType', int(m.group(1)), 'char *[%s]' % m.group(1), None
    m = re.fullmatch(r'text (\d+)', val)
    if m:
        return 'charType', int(m.group(1)), 'char[%s]' % m.group(1), None
    raise RowError('unknown value type %r' % val)


def parse_parms(row):
    p = row['parms']
    if p == '-':
        return 0, 0
    m = re.fullmatch(r'yes (\d+), no (\d+)', p)
    if m:
        return int(m.group(1)), int(m.group(2))
    m = re.fullmatch(r'(\d*)\.\.(\d+)', p)
    if m:
        lo = int(m.group(1)) if m.group(1) else 0
        hi = int(m.group(2))
        if hi > 2**31 - 1:
            hi -= 2**32          # an unsigned bound kept in the signed parameter
            if hi < -2**31:
                raise RowError('bound %s does not fit 32 bits' % m.group(2))
        return lo, hi
    m = re.fullmatch(r'(include|exclude), function (\d)', p)
    if m:
        return (1 if m.group(1) == 'include' else 2), int(m.group(2))
    m = re.fullmatch(r'(\d+)', p)
    if m:
        return int(m.group(1)), 0
    raise RowError('unknown parameters %r' % p)


def parse_transform(row):
    text = row['transform']
    transform, callback = 'None', 'optGeneralCallBack'
    if text != '-':
        for tok in [t.strip().strip('`') for t in text.split(',')]:
            if tok.startswith('transform'):
                name = tok[len('transform'):]
                if name not in TRANSFORMS:
                    raise RowError('unknown transform %r' % tok)
                transform = name
            elif tok in CALLBACKS:
                callback = tok
            else:
                raise RowError('unknown transform or callback %r' % tok)
    return transform, callback


def parse_sources(text):
    if text == 'any':
        return 0xFF
    if text == '-':
        return 0
    mask = 0
    for ch in text:
        if ch not in VALID_BITS:
            raise RowError('unknown source letter %r' % ch)
        mask |= VALID_BITS[ch]
    return mask


def parse_clients(text):
    if text == 'any':
        return 0xFFFF
    mask = 0
    for tok in text.split():
        if tok not in CLIENT_BITS:
            raise RowError('unknown client %r' % tok)
        mask |= CLIENT_BITS[tok]
    return mask


def parse_platform(text):
    if text == 'all':
        return ENV_ANY
    m = re.fullmatch(r'all but (\w+)', text)
    if m:
        if m.group(1) not in ENV_BITS:
            raise RowError('unknown platform %r' % m.group(1))
        return ENV_ANY & ~ENV_BITS[m.group(1)]
    mask = 0
    for tok in [t.strip() for t in text.split(',')]:
        if tok not in ENV_BITS:
            raise RowError('unknown platform %r' % tok)
        mask |= ENV_BITS[tok]
    return mask


def c_string(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


def parse_default(row, tname, size, rng):
    """None for no written default, else (creationOnly, number, text or None)."""
    d = row['default']
    creation = 0
    notes = re.findall(r'\(([a-z])\)', d)
    if 'c' in notes:
        creation = 1
    base = re.sub(r'\s*\([a-z]\)', '', d).strip()
    # Defaults that the environment, the host name, the client type or the system options
    # file supply, and those of pointers and lists, are written elsewhere.
    if base in ('', '-', 'null', 'empty list') or tname not in (
            'hvInt16Type', 'hvUint16Type', 'hvInt32Type', 'hvUint32Type', 'hvBoolType',
            'hvUint8Type', 'charType'):
        return None
    if 'b' in notes:
        return None
    if tname == 'charType' and size == 0:
        m = re.fullmatch(r"'(.)'", base)
        if not m:
            raise RowError('default %r is not one character' % d)
        return creation, ord(m.group(1)), None
    if tname == 'charType':
        if base in ('empty', 'zero'):
            return creation, 0, None
        m = re.fullmatch(r'"(.*)"', base)
        if not m:
            raise RowError('default %r is not a text' % d)
        if len(m.group(1)) >= size:
            raise RowError('default %r does not fit %d bytes' % (d, size))
        return creation, 0, m.group(1)
    m = re.fullmatch(r'(0x[0-9A-Fa-f]+|\d+)(, [DS])?', base)
    if not m:
        raise RowError('default %r is not a number' % d)
    n = int(m.group(1), 0)
    if not (rng[0] <= n <= rng[1]):
        raise RowError('default %d does not fit %s' % (n, tname))
    return creation, n, None


def check_rule(row, r):
    rule, tname, size, rng = row['rule'], r['type'], r['arraySize'], r['range']
    p1, p2, has_field = r['parm1'], r['parm2'], r['field'] != '-'
    program = row['value'] in ('(program)', '(trace)')
    if (r['validMode'] == 0) != (row['value'] == '(program)'):
        raise RowError('only program options have no sources')
    if not program and row['value'] != 'char' and not has_field:
        raise RowError('the option has no field')
    if rule in ('StringLength', 'QuotedStringLength'):
        if tname == 'charType' and size > 0:
            if p2 >= size + (1 if r['transform'] in ('FullSpace', 'IcsServerName') else 0):
                raise RowError('length %d does not fit a %d-byte field' % (p2, size))
        elif not (tname == 'charPtrType' and size == 0):
            raise RowError('%s needs a text field' % rule)
        if p1 > p2:
            raise RowError('empty length range')
    elif rule in ('MinMax', 'DefMinMax', 'IsDigit'):
        if rng is None or tname in ('charType', 'hvBoolType'):
            raise RowError('%s needs a number field' % rule)
        if rule != 'IsDigit':
            lo, hi = p1, p2 if p2 >= 0 or tname != 'hvUint32Type' else p2 + 2**32
            if lo > hi or lo < rng[0] or hi > rng[1]:
                raise RowError('range %d..%d does not fit %s' % (lo, hi, tname))
    elif rule == 'Toggle':
        if tname not in ('hvBoolType', 'hvInt32Type'):
            raise RowError('Toggle needs a bool or i32 field')
    elif rule == 'AbsolutePath':
        if not (tname == 'charType' and p2 < size):
            raise RowError('copy limit does not fit the field')
    elif rule in ('IpxAddress', 'IpxSocket'):
        if tname != 'charType' or size != {'IpxAddress': 20, 'IpxSocket': 4}[rule]:
            raise RowError('%s needs its text field' % rule)
    elif rule == 'IncludeExclude':
        if tname not in ('OptInclExclPtrType', 'OptDirExclPtrType'):
            raise RowError('IncludeExclude needs a statement or exclude list')
        if (tname == 'OptInclExclPtrType') != (p1 in (1, 2) and p2 in (1, 3, 4)):
            raise RowError('statement kind and function disagree with the list')
    elif rule == 'Function':
        if r['callback'] == 'optGeneralCallBack':
            raise RowError('Function rows need a callback of their own')
    elif rule == 'None':
        if not (tname == 'charPtrType' and size == 0) and r['callback'] == 'optGeneralCallBack' \
                and not program and row['value'] != 'char':
            raise RowError('None needs a text pointer field')
    elif rule == 'NotNull':
        if r['transform'] == 'QuietVerbose' and tname != 'hvInt32Type':
            raise RowError('QuietVerbose needs an i32 field')
        if r['transform'] == 'SchedCompleteAction' and tname != 'hvUint8Type':
            raise RowError('SchedCompleteAction needs a u8 field')


def read_rows(path):
    rows = []
    with open(path, encoding='utf-8') as fh:
        for lineno, line in enumerate(fh, 1):
            line = line.rstrip('\n')
            if not line.startswith('| ') or line.startswith('| Keyword'):
                continue
            cols = [c.strip() for c in line.strip().strip('|').split('|')]
            if len(cols) != 13:
                raise SystemExit('%s:%d: %d columns, 13 expected' % (path, lineno, len(cols)))
            names = ['keyword', 'min', 'id', 'value', 'rule', 'parms', 'transform', 'sources',
                     'clients', 'platform', 'srv', 'default', 'field']
            row = dict(zip(names, cols))
            row['line'] = lineno
            rows.append(row)
    return rows


def build(rows, path):
    out = []
    for row in rows:
        try:
            kw = row['keyword']
            if not re.fullmatch(r'[A-Z][A-Z0-9.]*', kw):
                raise RowError('keyword must be upper case')
            mn, ident = int(row['min']), int(row['id'])
            if not (1 <= mn <= len(kw)):
                raise RowError('minimum %d outside 1..%d' % (mn, len(kw)))
            if not (101 <= ident <= 998):
                raise RowError('id %d outside 101..998' % ident)
            if row['rule'] not in RULES:
                raise RowError('unknown rule %r' % row['rule'])
            tname, size, ctype, rng = parse_value(row)
            p1, p2 = parse_parms(row)
            transform, callback = parse_transform(row)
            r = {
                'keyword': kw, 'min': mn, 'id': ident, 'type': tname, 'arraySize': size,
                'ctype': ctype, 'range': rng, 'field': row['field'],
                'environment': parse_platform(row['platform']),
                'clientType': parse_clients(row['clients']),
                'validMode': parse_sources(row['sources']), 'rule': row['rule'],
                'parm1': p1, 'parm2': p2, 'transform': transform, 'callback': callback,
                'admin': {'yes': 1, '': 0}.get(row['srv']),
                'line': row['line'],
            }
            if r['admin'] is None:
                raise RowError('Srv must be yes or empty')
            if row['rule'] in ('IpxAddress', 'IpxSocket'):
                r['parm2'] = size    # the rule reads exactly this many hexadecimal digits
            check_rule(row, r)
            r['default'] = parse_default(row, tname, size, rng) if r['field'] != '-' else None
            if r['field'] == '-' and row['default'] not in ('-',):
                raise RowError('a default without a field')
            out.append(r)
        except (RowError, ValueError) as e:
            raise SystemExit('%s:%d: %s: %s' % (path, row['line'], row['keyword'], e))

    def fail(r, msg):
        raise SystemExit('%s:%d: %s: %s' % (path, r['line'], r['keyword'], msg))

    seen_kw, by_id, by_field = {}, {}, {}
    table_cols = ('field', 'type', 'arraySize', 'environment', 'clientType', 'validMode',
                  'rule', 'parm1', 'parm2', 'transform', 'callback')
    for r in out:
        if r['keyword'] in seen_kw:
            fail(r, 'keyword listed twice')
        seen_kw[r['keyword']] = r
        first = by_id.setdefault(r['id'], r)
        if first is not r and any(first[c] != r[c] for c in table_cols):
            fail(r, 'shares id %d with %s but differs from it' % (r['id'], first['keyword']))
        if r['field'] != '-':
            f = by_field.setdefault(r['field'], r)
            if f is not r and (f['type'], f['arraySize'], f['default']) != \
                    (r['type'], r['arraySize'], r['default']):
                fail(r, 'shares field %s with %s but differs from it' % (r['field'], f['keyword']))
    # No text may select two keywords: then the order of the rows never decides a lookup.
    for i, a in enumerate(out):
        for b in out[i + 1:]:
            common = 0
            while common < min(len(a['keyword']), len(b['keyword'])) and \
                    a['keyword'][common] == b['keyword'][common]:
                common += 1
            if common >= max(a['min'], b['min']) and a['id'] != b['id']:
                fail(b, 'an abbreviation of %d letters also selects %s' % (common, a['keyword']))
    return out


def field_expr(field):
    return 'std::declval<clientOptions &>().' + field


def emit(rows, out_path):
    L = []
    L.append('// Keyword, option and default tables generated from optcat.tbl by optcatgen.py; do not edit.')
    L.append('#include <cstddef>')
    L.append('#include <type_traits>')
    L.append('#include <utility>')
    L.append('#include "common/opt/optobj.h"')
    L.append('#include "common/opt/optvalid.h"')
    L.append('#include "common/opt/optcallb.h"')
    L.append('')
    L.append('static const char trSrcFile[] = "optcat.cpp";')
    L.append('')
    L.append('// The option ids of optids.h and the fields of clientOptions must agree with the rows.')
    fields_done = set()
    for r in rows:
        L.append('static_assert(OPT_%s == %d);' % (r['keyword'].replace('.', '_'), r['id']))
        if r['field'] != '-' and r['field'] not in fields_done:
            fields_done.add(r['field'])
            L.append('static_assert(std::is_same_v<decltype(%s), %s>, "field %s of %s");'
                     % (field_expr(r['field']), r['ctype'], r['field'], r['keyword']))
    L.append('')
    L.append('const optSharedTableEntry optSharedOptionTable[] = {')
    for r in rows:
        L.append('    {"%s", %d, %d, 0x%x},' % (r['keyword'], r['min'], r['id'],
                                                0x10000 if r['admin'] else 0))
    L.append('    {"ZZZLASTENTRY", 12, OPT_LASTENTRY, 0},')
    L.append('};')
    L.append('const uint32 optSharedOptionTableEntries = %d;' % (len(rows) + 1))
    L.append('')
    L.append('#define LOC(f) offsetof(clientOptions, f)')
    L.append('const optionTableEntry optionTable[] = {')
    done = set()
    count = 0
    for r in rows:
        if r['id'] in done:
            continue
        done.add(r['id'])
        count += 1
        loc = '0' if r['field'] == '-' else 'LOC(%s)' % r['field']
        L.append('    {%d, %s, %s, %d, 0x%x, 0x%x, 0x%x, rule%s, %d, %d, transform%s, %s},  // %s'
                 % (r['id'], loc, r['type'], r['arraySize'], r['environment'], r['clientType'],
                    r['validMode'], r['rule'], r['parm1'], r['parm2'], r['transform'],
                    r['callback'], r['keyword']))
    L.append('    {OPT_LASTENTRY, 0, hvInt8Type, 0, 0, 0, 0, ruleLast, 0, 0, transformLast, nullptr},')
    L.append('};')
    L.append('const uint32 optOptTableEntries = %d;' % (count + 1))
    L.append('')
    L.append('const optCatDefault_t optCatDefaults[] = {')
    n = 0
    done = set()
    for r in rows:
        if r['default'] is None or r['field'] in done:
            continue
        done.add(r['field'])
        creation, number, text = r['default']
        L.append('    {%d, LOC(%s), %s, %d, %d, %d, %s},  // %s'
                 % (r['id'], r['field'], r['type'], r['arraySize'], creation, number,
                    'nullptr' if text is None else c_string(text), r['keyword']))
        n += 1
    L.append('};')
    L.append('const uint32 optCatDefaultCount = %d;' % n)
    L.append('#undef LOC')
    text = '\n'.join(L) + '\n'
    try:
        with open(out_path, encoding='utf-8') as fh:
            if fh.read() == text:
                return
    except OSError:
        pass
    with open(out_path, 'w', encoding='utf-8') as fh:
        fh.write(text)


def main():
    if len(sys.argv) != 3:
        raise SystemExit('usage: optcatgen.py optcat.tbl output.cpp')
    rows = build(read_rows(sys.argv[1]), sys.argv[1])
    emit(rows, sys.argv[2])


if __name__ == '__main__':
    main()
