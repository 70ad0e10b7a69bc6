// Reads the Mesh of a MeshQueryResponse straight into typed arrays, the form
// a buffer geometry takes, without an object per vertex on the way.

import { BT } from './compact_binary.js';

// Field ids of the Mesh structure.
const MESH = Object.freeze({
  indices: 0, vertices: 1, outlines: 3, baryo: 4, edgeExclude: 5, nodeToVertices: 6, innerEdges: 8,
});

export function emptyMesh() {
  return {
    indices: new Uint32Array(0),
    vertices: new Float32Array(0),
    outlines: [],
    baryo: new Float32Array(0),
    edgeExclude: new Float32Array(0),
    nodeToVertices: new Map(),
    innerEdges: [],
  };
}

// The reply's only field, id 0, is the mesh.
export function readMeshQueryResponse(reader) {
  let mesh = emptyMesh();
  reader.struct((id, type) => {
    if (id !== 0 || type !== BT.STRUCT) return false;
    mesh = readMesh(reader);
    return true;
  });
  return mesh;
}

function readMesh(reader) {
  const mesh = emptyMesh();
  reader.struct((id, type) => {
    if (id === MESH.indices && type === BT.LIST) mesh.indices = readUint32List(reader);
    else if (id === MESH.vertices && type === BT.LIST) mesh.vertices = readPointList(reader);
    else if (id === MESH.baryo && type === BT.LIST) mesh.baryo = readPointList(reader);
    else if (id === MESH.edgeExclude && type === BT.LIST) mesh.edgeExclude = readDoubleList(reader);
    else if (id === MESH.outlines && type === BT.LIST) mesh.outlines = readInt32Lists(reader);
    else if (id === MESH.innerEdges && type === BT.LIST) mesh.innerEdges = readInt32Lists(reader);
    else if (id === MESH.nodeToVertices && type === BT.MAP) mesh.nodeToVertices = readNodeToVertices(reader);
    else return false;
    return true;
  });
  return mesh;
}

// Elements of another type than expected are read and dropped, as for any
// Bond reader; the array then keeps zeros in their places.
function readList(reader, expectedType, ArrayType, readElement) {
  const { elementType, count } = reader.listHeader();
  const values = new ArrayType(count);
  for (let i = 0; i < count; ++i) {
    if (elementType === expectedType) values[i] = readElement();
    else reader.skip(elementType);
  }
  return values;
}

function readUint32List(reader) {
  return readList(reader, BT.UINT32, Uint32Array, () => reader.varint());
}

function readDoubleList(reader) {
  return readList(reader, BT.DOUBLE, Float32Array, () => reader.double());
}

// Point3d and Vector3 share their layout: doubles x, y, z with ids 0 to 2,
// each left out of the encoding when it is 0.
function readPointList(reader) {
  const { elementType, count } = reader.listHeader();
  const xyz = new Float32Array(count * 3);
  for (let i = 0; i < count; ++i) {
    if (elementType !== BT.STRUCT) { reader.skip(elementType); continue; }
    reader.struct((id, type) => {
      if (id > 2 || type !== BT.DOUBLE) return false;
      xyz[3 * i + id] = reader.double();
      return true;
    });
  }
  return xyz;
}

function readInt32Lists(reader) {
  const { elementType, count } = reader.listHeader();
  const lists = [];
  for (let i = 0; i < count; ++i) {
    if (elementType !== BT.LIST) { reader.skip(elementType); continue; }
    lists.push(readList(reader, BT.INT32, Int32Array, () => reader.int32()));
  }
  return lists;
}

function readNodeToVertices(reader) {
  const { keyType, valueType, count } = reader.mapHeader();
  const map = new Map();
  for (let i = 0; i < count; ++i) {
    if (keyType !== BT.INT32 || valueType !== BT.LIST) {
      reader.skip(keyType);
      reader.skip(valueType);
      continue;
    }
    const node = reader.int32();
    map.set(node, readUint32List(reader));
  }
  return map;
}
