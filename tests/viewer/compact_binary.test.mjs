// The page's Compact Binary reading and writing, against bytes written here
// by hand from the format's rules, in both versions.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BT, CompactBinaryReader, marshalStruct } from '../../platform/app/web/compact_binary.js';
import { readMeshQueryResponse } from '../../platform/app/web/mesh_message.js';
import { readTableColumns, tableQueryFields } from '../../platform/app/web/table_message.js';

// --- a minimal writer, independent of the page's code -----------------------

const varint = (n) => {
  const out = [];
  while (n >= 0x80) { out.push((n % 0x80) | 0x80); n = Math.floor(n / 0x80); }
  out.push(n);
  return out;
};
const zigzag = (n) => varint(n >= 0 ? 2 * n : -2 * n - 1);
const double = (v) => { const b = new Uint8Array(8); new DataView(b.buffer).setFloat64(0, v, true); return [...b]; };
const field = (id, type, bytes) => [id <= 5 ? (id << 5) | type : (6 << 5) | type, ...(id <= 5 ? [] : [id]), ...bytes];

function writer(version) {
  const struct = (...fields) => {
    const body = [...fields.flat(), BT.STOP];
    return version === 2 ? [...varint(body.length), ...body] : body;
  };
  const list = (type, elements) => {
    const head = version === 2 && elements.length < 7 ? [((elements.length + 1) << 5) | type]
      : [type, ...varint(elements.length)];
    return [...head, ...elements.flat()];
  };
  // Zero coordinates are left out, as for every optional field at its default.
  const point = ([x, y, z]) => struct(...[x, y, z].map((v, id) => (v === 0 ? [] : field(id, BT.DOUBLE, double(v)))));
  return { struct, list, point };
}

function marshalled(version, bytes) { return new Uint8Array([0x43, 0x42, version, 0, ...bytes]); }

// One triangle of nodes 7, 8, 9 with an outline and a map entry, and fields
// the page does not read: vertex colours (a list of structs) and an id of a
// later schema version.
function triangleReply(version) {
  const { struct, list, point } = writer(version);
  const vertices = [[0, 0, 0], [2.5, 0, 0], [0, -1, 3]];
  const mesh = struct(
    field(1, BT.LIST, list(BT.STRUCT, vertices.map(point))),
    field(2, BT.LIST, list(BT.STRUCT, [struct(field(0, BT.UINT8, [255]))])),
    field(3, BT.LIST, list(BT.LIST, [list(BT.INT32, [8, 9, 7].map(zigzag))])),
    field(4, BT.LIST, list(BT.STRUCT, [[1, 0, 0], [0, 1, 0], [0, 0, 1]].map(point))),
    field(5, BT.LIST, list(BT.DOUBLE, [0, 1, 0].map(double))),
    field(6, BT.MAP, [BT.INT32, BT.LIST, ...varint(1), ...zigzag(-7), ...list(BT.UINT32, [varint(0), varint(300)])]),
    field(8, BT.LIST, list(BT.LIST, [list(BT.INT32, [7, 8].map(zigzag))])),
    field(40, BT.STRING, [...varint(3), 97, 98, 99]),
  );
  return marshalled(version, struct(field(0, BT.STRUCT, mesh)));
}

test('a mesh reads the same from both versions, unknown fields skipped', () => {
  for (const version of [1, 2]) {
    const mesh = readMeshQueryResponse(CompactBinaryReader.unmarshal(triangleReply(version)));
    assert.deepEqual([...mesh.vertices], [0, 0, 0, 2.5, 0, 0, 0, -1, 3], `version ${version}`);
    assert.deepEqual([...mesh.baryo], [1, 0, 0, 0, 1, 0, 0, 0, 1]);
    assert.deepEqual([...mesh.edgeExclude], [0, 1, 0]);
    assert.deepEqual(mesh.outlines.map((loop) => [...loop]), [[8, 9, 7]]);
    assert.deepEqual(mesh.innerEdges.map((edge) => [...edge]), [[7, 8]]);
    assert.deepEqual([...mesh.nodeToVertices].map(([node, v]) => [node, [...v]]), [[-7, [0, 300]]]);
    assert.equal(mesh.indices.length, 0);
  }
});

test('a damaged or foreign payload fails with an error, never a huge allocation', () => {
  const whole = triangleReply(1);
  const { struct } = writer(1);
  const cases = [
    ['truncated', whole.subarray(0, whole.length - 5), /Read out of bounds|exceeds the \d+ bytes left/],
    ['no header', new Uint8Array([0x43]), /without its header/],
    ['other protocol', new Uint8Array([0x53, 0x50, 1, 0, 0]), /Not a Compact Binary/],
    ['version 3', new Uint8Array([0x43, 0x42, 3, 0, 0]), /Unsupported Compact Binary version 3/],
    // A list that claims two billion points in a few bytes.
    ['count beyond the bytes', marshalled(1, struct(field(0, BT.STRUCT, struct(
      field(1, BT.LIST, [BT.STRUCT, ...varint(2 ** 31)]))))), /exceeds/],
    ['unknown type', marshalled(1, [field(3, 25, [])].flat()), /Unknown Compact Binary type 25/],
    ['v2 struct length that disagrees', marshalled(2, [...varint(9), ...field(5, BT.INT32, [2]), BT.STOP, 0, 0, 0, 0, 0, 0]),
      /Read out of bounds|length mismatch/],
  ];
  for (const [name, bytes, error] of cases) {
    assert.throws(() => readMeshQueryResponse(CompactBinaryReader.unmarshal(bytes)), error, name);
  }
});

test('a mesh request is written as a version 1 payload', () => {
  assert.deepEqual([...marshalStruct([[0, BT.STRING, '12'], [1, BT.INT32, 2]])],
    [0x43, 0x42, 1, 0, 0x09, 2, 0x31, 0x32, 0x30, 4, 0]);
  assert.deepEqual([...marshalStruct([[1, BT.INT32, -3]])], [0x43, 0x42, 1, 0, 0x30, 5, 0]);
});

// A table of two columns and three rows: ints, a double, a null (no value at
// all), a text cell the page has no number for, and a row one cell short.
function tableReply(version) {
  const { struct, list } = writer(version);
  const int = (n) => struct(field(0, BT.LIST, list(BT.INT32, [zigzag(n)])));
  const real = (v) => struct(field(1, BT.LIST, list(BT.DOUBLE, [double(v)])));
  const text = struct(field(2, BT.LIST, list(BT.STRING, [[...varint(1), 120]])));
  const empty = struct();
  const columns = list(BT.STRUCT, [struct(field(0, BT.STRING, [...varint(1), 110])), struct(field(0, BT.STRING, [...varint(1), 120]))]);
  const rows = list(BT.LIST, [list(BT.STRUCT, [int(7), real(-1.5)]), list(BT.STRUCT, [int(-2), empty]), list(BT.STRUCT, [text])]);
  return marshalled(version, struct(field(0, BT.LIST, columns), field(1, BT.LIST, rows)));
}

test('a table reads into one number array per column, NaN where a cell has no number', () => {
  for (const version of [1, 2]) {
    const table = readTableColumns(CompactBinaryReader.unmarshal(tableReply(version)));
    assert.equal(table.rowCount, 3, `version ${version}`);
    assert.deepEqual([...table.columns[0]], [7, -2, NaN]);
    assert.deepEqual([...table.columns[1]], [-1.5, NaN, NaN]);
  }
});

test('a table query request carries its SQL in the query parameter', () => {
  const bytes = marshalStruct(tableQueryFields('SELECT 1'));
  const text = [...new TextEncoder().encode('SELECT 1')];
  assert.deepEqual([...bytes], [0x43, 0x42, 1, 0,
    0x09, 7, ...new TextEncoder().encode('sql:raw'),
    0x2d, BT.STRING, BT.STRUCT, 1, 5, ...new TextEncoder().encode('query'),
    0x4b, BT.STRING, 1, text.length, ...text, BT.STOP,
    BT.STOP]);
});
