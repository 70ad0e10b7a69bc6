// Diagrams of one force component along every structural line with results
// in one load case: a filled band between the line and the values, its
// outline, and labels at the extreme values. One scale for all lines, so
// that diagrams compare.

import * as THREE from 'three';
import { LinePath } from './line_geometry.js';

// Field of ForcesResult and the local axis the diagram is drawn along: Vz and
// My act in the line's x-z plane, Vy and Mz in its x-y plane; N and Mt have
// no plane of their own and are drawn along z.
export const COMPONENTS = Object.freeze({
  N: { field: 'normal_force', axis: 'z' },
  Vy: { field: 'shear_force_y', axis: 'y' },
  Vz: { field: 'shear_force_z', axis: 'z' },
  Mt: { field: 'torsional_moment', axis: 'z' },
  My: { field: 'bending_moment_y', axis: 'z' },
  Mz: { field: 'bending_moment_z', axis: 'y' },
});

// Largest drawn value as a share of the model's size.
const HEIGHT_SHARE = 0.25;

function formatValue(value) {
  if (value === 0) return '0';
  return Math.abs(value) >= 1e5 || Math.abs(value) < 1e-3 ? value.toExponential(2) : String(+value.toPrecision(4));
}

// `results`: EntityForcesResult elements of one load case; `lines`: guid ->
// StructuralLine; `modelSize`: the diagonal of the model's bounding box.
export function buildForceDiagrams(results, lines, componentName, modelSize, labels) {
  const component = COMPONENTS[componentName];
  const drawn = [];
  for (const result of results) {
    const line = lines.get(result.guid);
    if (!line || result.forces.length === 0) continue;
    const path = new LinePath(line.geometry ?? []);
    if (!path.usable) continue;
    // Equal stations keep their order: they are the two sides of a jump.
    const stations = result.forces
      .map((f, order) => ({ s: f.s ?? 0, value: f[component.field] ?? 0, order }))
      .sort((a, b) => a.s - b.s || a.order - b.order);
    drawn.push({ path, stations });
  }

  const largest = Math.max(0, ...drawn.flatMap(({ stations }) => stations.map((st) => Math.abs(st.value))));
  const scale = largest > 0 ? HEIGHT_SHARE * modelSize / largest : 0;

  const fill = [];
  const outline = [];
  labels.clear();
  for (const { path, stations } of drawn) {
    const bases = [];
    const tips = [];
    for (const { s, value } of stations) {
      const frame = path.at(s);
      bases.push(frame.position);
      tips.push(frame.position.clone().addScaledVector(frame[component.axis], value * scale));
    }
    for (let i = 0; i + 1 < stations.length; ++i) {
      fill.push(bases[i], bases[i + 1], tips[i + 1], tips[i + 1], tips[i], bases[i]);
      outline.push(tips[i], tips[i + 1]);
    }
    const last = stations.length - 1;
    outline.push(bases[0], tips[0], bases[last], tips[last]);
    labelExtremes(stations, tips, labels);
  }

  const group = new THREE.Group();
  const fillGeometry = new THREE.BufferGeometry().setFromPoints(fill);
  group.add(new THREE.Mesh(fillGeometry, new THREE.MeshBasicMaterial({
    color: 0x2f7de1, transparent: true, opacity: 0.35, side: THREE.DoubleSide, depthWrite: false,
  })));
  const outlineGeometry = new THREE.BufferGeometry().setFromPoints(outline);
  group.add(new THREE.LineSegments(outlineGeometry, new THREE.LineBasicMaterial({ color: 0x0b3d91 })));
  return {
    group,
    stats: { diagrams: drawn.length, triangles: fill.length / 3, lines: outline.length / 2, labels: labels.count, largest },
  };
}

// The largest and the smallest value of a line, one label if they are equal.
function labelExtremes(stations, tips, labels) {
  let max = 0;
  let min = 0;
  stations.forEach((station, i) => {
    if (station.value > stations[max].value) max = i;
    if (station.value < stations[min].value) min = i;
  });
  labels.add(tips[max], formatValue(stations[max].value), 'extreme');
  if (stations[min].value !== stations[max].value) labels.add(tips[min], formatValue(stations[min].value), 'extreme');
}
