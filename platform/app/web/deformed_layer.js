// The deformed shape of one load case: every beam and every quad edge drawn
// through its nodes moved by their stored displacements, times a scale that
// makes the largest displacement a visible share of a typical member. The
// displacements travel beside the positions and the shader adds them, so a
// new scale is one number for the graphics card, not a new geometry.

import * as THREE from 'three';
import { addDepthOffset } from './depth_offset.js';

// Largest drawn displacement as a share of a typical member's length, at scale 1.
const SHARE = 0.15;

// `mesh`: { numbers: Map node -> index, positions: Float64Array xyz per
// index, edges: Int32Array of index pairs }; `moved`: { numbers: Map node ->
// index, displacements: Float64Array xyz per index } of one load case.
export function buildDeformedLayer(mesh, moved, length, factor) {
  let largest = 0;
  const d = moved.displacements;
  for (let i = 0; i < d.length; i += 3) largest = Math.max(largest, Math.hypot(d[i], d[i + 1], d[i + 2]));

  // Only edges whose two nodes both moved are drawn.
  const from = mesh.edges;
  const movedIndex = new Int32Array(mesh.positions.length / 3).fill(-1);
  for (const [node, index] of mesh.numbers) {
    const m = moved.numbers.get(node);
    if (m !== undefined) movedIndex[index] = m;
  }
  let segments = 0;
  for (let e = 0; e < from.length; e += 2) if (movedIndex[from[e]] >= 0 && movedIndex[from[e + 1]] >= 0) ++segments;
  const positions = new Float32Array(6 * segments);
  const displacements = new Float32Array(6 * segments);
  let v = 0;
  for (let e = 0; e < from.length; e += 2) {
    if (movedIndex[from[e]] < 0 || movedIndex[from[e + 1]] < 0) continue;
    for (const node of [from[e], from[e + 1]]) {
      for (let k = 0; k < 3; ++k) {
        positions[v + k] = mesh.positions[3 * node + k];
        displacements[v + k] = d[3 * movedIndex[node] + k];
      }
      v += 3;
    }
  }

  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.BufferAttribute(positions, 3));
  geometry.setAttribute('displacement', new THREE.BufferAttribute(displacements, 3));
  // Half see-through: on a slab of small quads the edges are a dense web.
  const material = new THREE.LineBasicMaterial({ color: 0xc62828, transparent: true, opacity: 0.5 });
  const deformScale = { value: 0 };
  const depthOffset = addDepthOffset(material, 0, {
    name: 'deformed',
    uniforms: { deformScale },
    moveVertex: 'transformed += deformScale * displacement;',
  });
  material.onBeforeCompile = ((compile) => (shader) => {
    compile(shader);
    shader.vertexShader = `attribute vec3 displacement;\n${shader.vertexShader}`;
  })(material.onBeforeCompile);
  const lines = new THREE.LineSegments(geometry, material);
  // The shader moves the vertices; the bounds must not cull them where they went.
  lines.frustumCulled = false;

  const stats = { segments, largest, scale: 0 };
  const setFactor = (newFactor) => {
    stats.scale = largest > 0 ? newFactor * SHARE * length / largest : 0;
    deformScale.value = stats.scale;
    // As for the diagrams: three times the largest drawn displacement.
    depthOffset.value = 3 * stats.scale * largest;
  };
  setFactor(factor);
  return { lines, stats, setFactor };
}
