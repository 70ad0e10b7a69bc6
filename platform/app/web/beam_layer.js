// The structural lines as closed solids: the server's triangle list, every
// three vertices one triangle. Flat shading takes each face's normal from
// the screen, facing the eye, so ends and sides are lit alike whichever way
// the section's outline runs.

import * as THREE from 'three';

export function buildBeamLayer(mesh) {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.BufferAttribute(mesh.vertices, 3));
  const material = new THREE.MeshLambertMaterial({ color: 0xb0773c, side: THREE.DoubleSide, flatShading: true });
  return { beams: new THREE.Mesh(geometry, material), stats: { triangles: mesh.vertices.length / 9 } };
}
