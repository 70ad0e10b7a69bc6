// The structural lines as solids: the server's triangle list, every three
// vertices one triangle, drawn with flat shading.

import * as THREE from 'three';

export function buildBeamLayer(mesh) {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.BufferAttribute(mesh.vertices, 3));
  geometry.computeVertexNormals();
  const material = new THREE.MeshLambertMaterial({ color: 0xb0773c, side: THREE.DoubleSide, flatShading: true });
  return { beams: new THREE.Mesh(geometry, material), stats: { triangles: mesh.vertices.length / 9 } };
}
