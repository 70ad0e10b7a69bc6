// The generic table query in Compact Binary: a request that runs one SQL
// text, and the reply's cells read straight into one number array per
// column. The JSON form of a 100,000-row reply is some 35 MB of nested
// objects; this one is a fraction of it and parses without an object per cell.

import { BT } from './compact_binary.js';

// Field ids of GET_TABLE, TABLE and Variant.
const REQUEST = Object.freeze({ kind: 0, parameters: 1 });
const TABLE = Object.freeze({ columns: 0, rows: 1 });
const VARIANT = Object.freeze({ int32: 0, double: 1, string: 2 });

// The fields of a GET_TABLE request that runs `sql` as it stands.
export function tableQueryFields(sql) {
  const text = [[VARIANT.string, BT.LIST, { elementType: BT.STRING, items: [sql] }]];
  return [
    [REQUEST.kind, BT.STRING, 'sql:raw'],
    [REQUEST.parameters, BT.MAP, { keyType: BT.STRING, valueType: BT.STRUCT, entries: [['query', text]] }],
  ];
}

// Reads a TABLE into { rowCount, columns: [Float64Array per column] }:
// integer and real cells as numbers, every other cell (null, text, blob) as
// NaN, and so are the cells that a row shorter than the widest one lacks.
export function readTableColumns(reader) {
  let table = { rowCount: 0, columns: [] };
  reader.struct((id, type) => {
    if (id !== TABLE.rows || type !== BT.LIST) return false;
    table = readRows(reader);
    return true;
  });
  return table;
}

function readRows(reader) {
  const { elementType, count } = reader.listHeader();
  const columns = [];
  for (let r = 0; r < count; ++r) {
    if (elementType !== BT.LIST) { reader.skip(elementType); continue; }
    const cells = reader.listHeader();
    for (let c = 0; c < cells.count; ++c) {
      if (cells.elementType !== BT.STRUCT) { reader.skip(cells.elementType); continue; }
      columns[c] ??= new Float64Array(count).fill(Number.NaN);
      columns[c][r] = readCell(reader);
    }
  }
  return { rowCount: count, columns };
}

// A Variant's number: its one int32 or double, each a nullable (a list of
// at most one element).
function readCell(reader) {
  let value = Number.NaN;
  reader.struct((id, type) => {
    if (type !== BT.LIST || (id !== VARIANT.int32 && id !== VARIANT.double)) return false;
    const { elementType, count } = reader.listHeader();
    for (let i = 0; i < count; ++i) {
      if (id === VARIANT.int32 && elementType === BT.INT32) value = reader.int32();
      else if (id === VARIANT.double && elementType === BT.DOUBLE) value = reader.double();
      else reader.skip(elementType);
    }
    return true;
  });
  return value;
}
