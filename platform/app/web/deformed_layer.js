// The deformed shape of one load case: every beam and every quad edge drawn
// through its nodes moved by their stored displacements, times a scale that
// makes the largest displacement a visible share of the model.

import * as THREE from 'three';

// Largest drawn displacement as a share of the model's size, at scale 1.
const SHARE = 0.08;

// `nodes`: number -> [x, y, z]; `moved`: number -> [ux, uy, uz]; `edges`:
// pairs of node numbers; `factor`: the user's multiple of the automatic scale.
export function buildDeformedLayer(nodes, moved, edges, modelSize, factor) {
  let largest = 0;
  for (const u of moved.values()) largest = Math.max(largest, Math.hypot(...u));
  const scale = largest > 0 ? factor * SHARE * modelSize / largest : 0;
  const at = (n) => {
    const p = nodes.get(n) ?? [0, 0, 0];
    const u = moved.get(n) ?? [0, 0, 0];
    return new THREE.Vector3(p[0] + scale * u[0], p[1] + scale * u[1], p[2] + scale * u[2]);
  };
  const points = [];
  for (const [a, b] of edges) if (moved.has(a) && moved.has(b)) points.push(at(a), at(b));
  const geometry = new THREE.BufferGeometry().setFromPoints(points);
  const lines = new THREE.LineSegments(geometry, new THREE.LineBasicMaterial({ color: 0xc62828 }));
  return { lines, stats: { segments: points.length / 2, largest, scale } };
}
