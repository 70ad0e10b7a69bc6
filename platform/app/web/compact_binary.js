// Bond Compact Binary, as far as the page needs it: reading marshalled
// replies of either version, and writing the few small requests that ask for
// one. Meshes travel this way because a large area in JSON is several times
// the bytes and far slower to parse.
//
// Every count read from the input is checked against the bytes left before
// anything is allocated for it, so a damaged reply fails with an error
// instead of exhausting memory.

export const BT = Object.freeze({
  STOP: 0, STOP_BASE: 1, BOOL: 2, UINT8: 3, UINT16: 4, UINT32: 5, UINT64: 6, FLOAT: 7, DOUBLE: 8,
  STRING: 9, STRUCT: 10, LIST: 11, SET: 12, MAP: 13, INT8: 14, INT16: 15, INT32: 16, INT64: 17, WSTRING: 18,
});

const MAGIC = 0x4243;
const MAX_DEPTH = 64;
const utf8 = new TextDecoder();

export class CompactBinaryReader {
  constructor(bytes, version) {
    if (version !== 1 && version !== 2) throw new Error(`Unsupported Compact Binary version ${version}`);
    this.bytes = bytes;
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    this.version = version;
    this.pos = 0;
    this.depth = 0;
  }

  // A marshalled payload: the protocol magic and version, then the value.
  static unmarshal(buffer) {
    const bytes = buffer instanceof Uint8Array ? buffer : new Uint8Array(buffer);
    if (bytes.byteLength < 4) throw new Error('Compact Binary payload without its header');
    const header = new DataView(bytes.buffer, bytes.byteOffset, 4);
    if (header.getUint16(0, true) !== MAGIC) throw new Error('Not a Compact Binary payload');
    return new CompactBinaryReader(bytes.subarray(4), header.getUint16(2, true));
  }

  remaining() { return this.bytes.byteLength - this.pos; }

  need(n) {
    if (n > this.remaining())
      throw new Error(`Read out of bounds: ${n} bytes at ${this.pos} of ${this.bytes.byteLength}`);
  }

  // A count of elements that take at least `minSize` bytes each.
  checkCount(count, minSize) {
    if (count * minSize > this.remaining())
      throw new Error(`Count ${count} exceeds the ${this.remaining()} bytes left at ${this.pos}`);
    return count;
  }

  byte() { this.need(1); return this.bytes[this.pos++]; }

  // Unsigned LEB128. Numbers stay exact up to 2^53, which covers every count
  // and 32-bit value; wider values are only ever skipped.
  varint() {
    let result = 0;
    let scale = 1;
    for (let i = 0; i < 10; ++i) {
      const b = this.byte();
      result += (b & 0x7f) * scale;
      if ((b & 0x80) === 0) return result;
      scale *= 128;
    }
    throw new Error(`Varint longer than 10 bytes at ${this.pos}`);
  }

  int32() {
    const n = this.varint();
    return n % 2 === 0 ? n / 2 : -(n + 1) / 2;
  }

  double() { this.need(8); const v = this.view.getFloat64(this.pos, true); this.pos += 8; return v; }
  float() { this.need(4); const v = this.view.getFloat32(this.pos, true); this.pos += 4; return v; }

  string() {
    const length = this.checkCount(this.varint(), 1);
    const text = utf8.decode(this.bytes.subarray(this.pos, this.pos + length));
    this.pos += length;
    return text;
  }

  fieldHeader() {
    const b = this.byte();
    const type = b & 0x1f;
    const tag = b >> 5;
    if (tag === 6) return { type, id: this.byte() };
    if (tag === 7) { const lo = this.byte(); return { type, id: lo | (this.byte() << 8) }; }
    return { type, id: tag };
  }

  listHeader() {
    const b = this.byte();
    const elementType = b & 0x1f;
    const short = b >> 5;
    const count = this.version === 2 && short !== 0 ? short - 1 : this.varint();
    return { elementType, count: this.checkCount(count, minimumSize(elementType)) };
  }

  mapHeader() {
    const keyType = this.byte() & 0x1f;
    const valueType = this.byte() & 0x1f;
    const count = this.checkCount(this.varint(), minimumSize(keyType) + minimumSize(valueType));
    return { keyType, valueType, count };
  }

  // Walks one struct value, base parts included. `onField(id, type)` reads
  // the field and returns true, or returns false to have it skipped.
  struct(onField) {
    if (++this.depth > MAX_DEPTH) throw new Error('Structs nested too deeply');
    let end = -1;
    if (this.version === 2) {
      const length = this.checkCount(this.varint(), 1);
      end = this.pos + length;
    }
    for (;;) {
      const { type, id } = this.fieldHeader();
      if (type === BT.STOP) break;
      if (type === BT.STOP_BASE) continue;
      if (!onField(id, type)) this.skip(type);
    }
    if (end >= 0 && this.pos !== end) throw new Error(`Struct length mismatch at ${this.pos}`);
    --this.depth;
  }

  skip(type) {
    switch (type) {
      case BT.BOOL: case BT.UINT8: case BT.INT8: this.need(1); this.pos += 1; return;
      case BT.UINT16: case BT.UINT32: case BT.UINT64:
      case BT.INT16: case BT.INT32: case BT.INT64: this.varint(); return;
      case BT.FLOAT: this.need(4); this.pos += 4; return;
      case BT.DOUBLE: this.need(8); this.pos += 8; return;
      case BT.STRING: { const n = this.checkCount(this.varint(), 1); this.pos += n; return; }
      case BT.WSTRING: { const n = this.checkCount(this.varint(), 2); this.pos += 2 * n; return; }
      case BT.STRUCT: this.struct(() => false); return;
      case BT.LIST: case BT.SET: {
        const { elementType, count } = this.listHeader();
        for (let i = 0; i < count; ++i) this.skip(elementType);
        return;
      }
      case BT.MAP: {
        const { keyType, valueType, count } = this.mapHeader();
        for (let i = 0; i < count; ++i) { this.skip(keyType); this.skip(valueType); }
        return;
      }
      default: throw new Error(`Unknown Compact Binary type ${type} at ${this.pos}`);
    }
  }
}

function minimumSize(type) {
  if (type === BT.DOUBLE) return 8;
  if (type === BT.FLOAT) return 4;
  return 1;
}

// Writes a marshalled version 1 payload of one struct. `fields` are
// [id, type, value] in ascending id order, already without the fields that
// hold their defaults. Values by type: a number for INT32, a boolean for
// BOOL, a string for STRING, fields like these for STRUCT, { elementType,
// items } for LIST and { keyType, valueType, entries: [[key, value]] } for
// MAP; only the types the page's requests use are known.
export function marshalStruct(fields) {
  const out = [0x43, 0x42, 0x01, 0x00];
  const varint = (n) => {
    while (n >= 0x80) { out.push((n % 0x80) | 0x80); n = Math.floor(n / 0x80); }
    out.push(n);
  };
  const value = (type, v) => {
    if (type === BT.INT32) varint(v >= 0 ? v * 2 : -v * 2 - 1);
    else if (type === BT.BOOL) out.push(v ? 1 : 0);
    else if (type === BT.STRING) { const bytes = new TextEncoder().encode(v); varint(bytes.length); out.push(...bytes); }
    else if (type === BT.STRUCT) struct(v);
    else if (type === BT.LIST) {
      out.push(v.elementType);
      varint(v.items.length);
      for (const item of v.items) value(v.elementType, item);
    } else if (type === BT.MAP) {
      out.push(v.keyType, v.valueType);
      varint(v.entries.length);
      for (const [key, item] of v.entries) { value(v.keyType, key); value(v.valueType, item); }
    } else throw new Error(`Writing type ${type} is not supported`);
  };
  const struct = (structFields) => {
    for (const [id, type, v] of structFields) {
      if (id > 5) throw new Error('Field ids above 5 are not written here');
      out.push((id << 5) | type);
      value(type, v);
    }
    out.push(BT.STOP);
  };
  struct(fields);
  return new Uint8Array(out);
}
