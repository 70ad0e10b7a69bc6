// The deformed shape of one load case: every beam and every quad edge drawn
// through its nodes moved by their stored displacements, times a scale that
// makes the largest displacement a visible share of a typical member. The
// displacements travel beside the positions and the shader adds them, so a
// new scale is one number for the graphics card, not a new geometry.
//
// One layer serves every load case of a model: its nodes and edges stay on
// the graphics card, and a load case sends its displacements only. Edges
// share their nodes through the index, so each node is moved and projected
// once rather than once per edge, which is most of the layer's cost where
// the browser draws in software.

import * as THREE from 'three';
import { addDepthOffset } from './depth_offset.js';

// Largest drawn displacement as a share of a typical member's length, at scale 1.
const SHARE = 0.15;

export class DeformedLayer {
  // `mesh`: { numbers: Map node -> index, positions: Float64Array xyz per
  // index, edges: Int32Array of index pairs }; `length`: a typical member's.
  constructor(mesh, length) {
    this.mesh = mesh;
    this.length = length;
    this.displacements = new Float32Array(mesh.positions.length);
    // Holds every edge, or those of the load case shown where some nodes did
    // not move; its length stays, so that it keeps its buffer.
    this.index = new THREE.Uint32BufferAttribute(mesh.edges, 1);
    this.indexHoldsAll = true;
    this.geometry = new THREE.BufferGeometry();
    this.geometry.setAttribute('position', new THREE.BufferAttribute(Float32Array.from(mesh.positions), 3));
    this.geometry.setAttribute('displacement', new THREE.BufferAttribute(this.displacements, 3));
    this.geometry.setIndex(this.index);
    // Half see-through: on a slab of small quads the edges are a dense web.
    const material = new THREE.LineBasicMaterial({ color: 0xc62828, transparent: true, opacity: 0.5 });
    this.deformScale = { value: 0 };
    this.depthOffset = addDepthOffset(material, 0, {
      name: 'deformed',
      uniforms: { deformScale: this.deformScale },
      moveVertex: 'transformed += deformScale * displacement;',
    });
    material.onBeforeCompile = ((compile) => (shader) => {
      compile(shader);
      shader.vertexShader = `attribute vec3 displacement;\n${shader.vertexShader}`;
    })(material.onBeforeCompile);
    this.lines = new THREE.LineSegments(this.geometry, material);
    // The shader moves the vertices; the bounds must not cull them where they went.
    this.lines.frustumCulled = false;
    this.stats = { segments: 0, largest: 0, scale: 0 };
  }

  // `moved`: { numbers: Map node -> index, displacements: Float64Array xyz
  // per index } of one load case. Only edges whose two nodes both moved are
  // drawn.
  show(moved, factor) {
    const { mesh, displacements } = this;
    const d = moved.displacements;
    let largest = 0;
    for (let i = 0; i < d.length; i += 3) largest = Math.max(largest, Math.hypot(d[i], d[i + 1], d[i + 2]));
    const hasMoved = new Uint8Array(displacements.length / 3);
    let movedNodes = 0;
    displacements.fill(0);
    for (const [node, m] of moved.numbers) {
      const i = mesh.numbers.get(node);
      if (i === undefined) continue;
      for (let k = 0; k < 3; ++k) displacements[3 * i + k] = d[3 * m + k];
      movedNodes += 1 - hasMoved[i];
      hasMoved[i] = 1;
    }
    this.geometry.attributes.displacement.needsUpdate = true;

    const edges = mesh.edges;
    const index = this.index.array;
    let count = edges.length;
    if (movedNodes < hasMoved.length) {
      count = 0;
      for (let e = 0; e < edges.length; e += 2) {
        if (!hasMoved[edges[e]] || !hasMoved[edges[e + 1]]) continue;
        index[count++] = edges[e];
        index[count++] = edges[e + 1];
      }
      this.indexHoldsAll = false;
      this.index.needsUpdate = true;
    } else if (!this.indexHoldsAll) {
      index.set(edges);
      this.indexHoldsAll = true;
      this.index.needsUpdate = true;
    }
    this.geometry.setDrawRange(0, count);
    Object.assign(this.stats, { segments: count / 2, largest });
    this.setFactor(factor);
  }

  setFactor(factor) {
    const { stats } = this;
    stats.scale = stats.largest > 0 ? factor * SHARE * this.length / stats.largest : 0;
    this.deformScale.value = stats.scale;
    // As for the diagrams: three times the largest drawn displacement.
    this.depthOffset.value = 3 * stats.scale * stats.largest;
  }
}
