// Structural points as dots, and their supports as cones whose tip touches
// the point from the restrained side: one instanced cone per support.

import * as THREE from 'three';

// SupportDirection and SupportKind values.
const AXES = [new THREE.Vector3(1, 0, 0), new THREE.Vector3(0, 1, 0), new THREE.Vector3(0, 0, 1)];
const ROTATION_FIRST = 3;
const SPRING = 6;
const FREE = 0;
const ELASTIC = 2;
const LOCAL = 0;

const TRANSLATION_COLOR = new THREE.Color(0xb3261e);
const ROTATION_COLOR = new THREE.Color(0x1f5fb3);
const ELASTIC_COLOR = new THREE.Color(0xe08a00);

function vector(v) { return new THREE.Vector3(v?.x ?? 0, v?.y ?? 0, v?.z ?? 0); }

// The axes a support direction refers to: the point's own system when the
// support is local and the point has one, the global axes otherwise.
function axesOf(point, support) {
  const system = point.coordinate_system;
  const x = vector(system?.x);
  const z = vector(system?.z);
  if ((support.ref_cs ?? LOCAL) !== LOCAL || x.lengthSq() === 0 || z.lengthSq() === 0) return AXES;
  x.normalize();
  z.normalize();
  return [x, new THREE.Vector3().crossVectors(z, x).normalize(), z];
}

// `points`: the StructuralPoint of every point entity; `size`: glyph height.
export function buildPointLayer(points, size) {
  const positions = new Float32Array(points.length * 3);
  const supports = [];
  points.forEach((point, i) => {
    const position = vector(point.position);
    position.toArray(positions, 3 * i);
    for (const support of point.supports?.[0] ?? []) {
      const direction = support.id ?? 0;
      const kind = support.kind ?? 1;
      if (kind === FREE || direction === SPRING) continue;
      const axis = axesOf(point, support)[direction % ROTATION_FIRST];
      const color = kind === ELASTIC ? ELASTIC_COLOR : direction >= ROTATION_FIRST ? ROTATION_COLOR : TRANSLATION_COLOR;
      supports.push({ position, axis, color });
    }
  });

  const pointGeometry = new THREE.BufferGeometry();
  pointGeometry.setAttribute('position', new THREE.BufferAttribute(positions, 3));
  const dots = new THREE.Points(pointGeometry,
    new THREE.PointsMaterial({ color: 0x111111, size: 7, sizeAttenuation: false }));

  // Tip at the origin, body along -y: rotated so -y points against the axis.
  const cone = new THREE.ConeGeometry(0.35 * size, size, 16);
  cone.translate(0, -size / 2, 0);
  const glyphs = new THREE.InstancedMesh(cone, new THREE.MeshLambertMaterial(), Math.max(supports.length, 1));
  glyphs.count = supports.length;
  const up = new THREE.Vector3(0, 1, 0);
  const matrix = new THREE.Matrix4();
  supports.forEach(({ position, axis, color }, i) => {
    const rotation = new THREE.Quaternion().setFromUnitVectors(up, axis);
    glyphs.setMatrixAt(i, matrix.compose(position, rotation, new THREE.Vector3(1, 1, 1)));
    glyphs.setColorAt(i, color);
  });

  return { points: dots, supports: glyphs, stats: { points: points.length, supports: supports.length } };
}
