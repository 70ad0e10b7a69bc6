// A structural line as a polyline walked by arc length, so that a result at
// station `s` finds its place and the line's local axes there.

import * as THREE from 'three';

function point(p) { return new THREE.Vector3(p?.x ?? 0, p?.y ?? 0, p?.z ?? 0); }

// Lines exactly; arcs through their three points and NURBS through their
// control points, which is near enough to place a diagram.
function curvePoints(curve) {
  if (curve.line?.length) return [point(curve.line[0].from), point(curve.line[0].to)];
  if (curve.arc?.length) return ['from', 'third_point', 'to'].map((key) => point(curve.arc[0][key]));
  if (curve.nurbs?.length) return curve.nurbs[0].control_points.map(point);
  return [];
}

export class LinePath {
  // `geometry`: the list of AnyCurve of a StructuralLine, in Simple JSON.
  constructor(geometry) {
    this.points = [];
    for (const curve of geometry) {
      for (const p of curvePoints(curve)) {
        const last = this.points[this.points.length - 1];
        if (!last || last.distanceToSquared(p) > 0) this.points.push(p);
      }
    }
    this.lengths = [0];
    for (let i = 1; i < this.points.length; ++i)
      this.lengths.push(this.lengths[i - 1] + this.points[i].distanceTo(this.points[i - 1]));
  }

  get length() { return this.lengths[this.lengths.length - 1]; }
  get usable() { return this.points.length >= 2; }

  // The point at arc length `s` (clamped to the line) and the line's local
  // axes there, oriented as the beam solids orient the section: on a
  // horizontal line `y` is horizontal and `z` points down, so positive
  // bending moments are drawn on the lower, tensioned side.
  at(s) {
    let i = 1;
    while (i < this.lengths.length - 1 && this.lengths[i] < s) ++i;
    const start = this.points[i - 1];
    const end = this.points[i];
    const segment = this.lengths[i] - this.lengths[i - 1];
    const t = Math.min(Math.max((s - this.lengths[i - 1]) / segment, 0), 1);
    const position = start.clone().lerp(end, t);
    const tangent = end.clone().sub(start).normalize();
    const vertical = Math.abs(Math.abs(tangent.z) - 1) < 1e-6;
    const reference = vertical ? new THREE.Vector3(1, 0, 0) : new THREE.Vector3(0, 0, 1);
    const y = new THREE.Vector3().crossVectors(tangent, reference).normalize();
    const z = new THREE.Vector3().crossVectors(tangent, y).normalize();
    return { position, tangent, y, z };
  }
}
