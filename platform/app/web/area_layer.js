// The structural areas: all triangle meshes in one buffer geometry, the
// element edges drawn by the fragment shader from the barycentric
// coordinates (so no line geometry is needed for them), and the outline
// loops as line segments.

import * as THREE from 'three';

const vertexShader = `
attribute vec3 barycentric;
attribute vec3 edgeHidden;
varying vec3 vBarycentric;
varying vec3 vEdgeHidden;
varying vec3 vViewPosition;
void main() {
  vBarycentric = barycentric;
  vEdgeHidden = edgeHidden;
  vec4 viewPosition = modelViewMatrix * vec4(position, 1.0);
  vViewPosition = viewPosition.xyz;
  gl_Position = projectionMatrix * viewPosition;
}`;

// An edge lies where one barycentric coordinate is 0; dividing by its screen
// derivative gives the distance to it in pixels, so lines keep their width
// at every zoom. Hidden edges (the diagonals of split quads) are pushed out
// of reach. The second colour is the same picture without the edges, so that
// a picture of both (layer_cache.js) turns them off without drawing again.
const fragmentShader = `
layout(location = 1) out highp vec4 bareColor;
uniform vec3 fillColor;
uniform vec3 wireColor;
uniform float wireWidth;
uniform float showWire;
varying vec3 vBarycentric;
varying vec3 vEdgeHidden;
varying vec3 vViewPosition;
void main() {
  vec3 normal = normalize(cross(dFdx(vViewPosition), dFdy(vViewPosition)));
  vec3 color = fillColor * (0.75 + 0.25 * abs(normal.z));
  vec3 perPixel = max(fwidth(vBarycentric), vec3(1e-6));
  vec3 pixels = vBarycentric / perPixel;
  pixels += step(0.5, vEdgeHidden) * 1e6;
  float distance = min(min(pixels.x, pixels.y), pixels.z);
  // Elements only a few pixels wide would be all edge: their edges fade out.
  float visible = 1.0 - smoothstep(0.12, 0.3, max(max(perPixel.x, perPixel.y), perPixel.z));
  float wire = showWire * visible * (1.0 - smoothstep(wireWidth - 0.5, wireWidth + 0.5, distance));
  gl_FragColor = vec4(mix(color, wireColor, wire), 1.0);
  bareColor = vec4(color, 1.0);
}`;

// Per vertex, which of its triangle's three edges stay hidden: the edge
// opposite corner k is hidden when corner k carries an exclusion weight. All
// three vertices get the same value, so it is constant over the triangle.
function edgeHiddenOf(mesh, triangleCount, out, outOffset) {
  let hiddenCount = 0;
  for (let t = 0; t < triangleCount; ++t) {
    const hidden = [0, 0, 0];
    for (let j = 0; j < 3; ++j) {
      const v = 3 * t + j;
      const b = mesh.baryo.subarray(3 * v, 3 * v + 3);
      const corner = b[0] >= b[1] && b[0] >= b[2] ? 0 : b[1] >= b[2] ? 1 : 2;
      if (mesh.edgeExclude[v] > 0.5) hidden[corner] = 1;
    }
    hiddenCount += hidden[0] + hidden[1] + hidden[2];
    for (let j = 0; j < 3; ++j) out.set(hidden, outOffset + 9 * t + 3 * j);
  }
  return hiddenCount;
}

function outlineSegments(meshes) {
  const points = [];
  for (const mesh of meshes) {
    const at = (node) => {
      const vertices = mesh.nodeToVertices.get(node);
      if (!vertices || vertices.length === 0) throw new Error(`Outline names node ${node} that has no vertex`);
      return mesh.vertices.subarray(3 * vertices[0], 3 * vertices[0] + 3);
    };
    for (const loop of mesh.outlines) {
      for (let i = 0; i < loop.length; ++i) points.push(...at(loop[i]), ...at(loop[(i + 1) % loop.length]));
    }
  }
  return new Float32Array(points);
}

// `meshes`: triangle meshes as mesh_message.js reads them.
export function buildAreaLayer(meshes) {
  const vertexCount = meshes.reduce((sum, mesh) => sum + mesh.vertices.length / 3, 0);
  const positions = new Float32Array(vertexCount * 3);
  const barycentric = new Float32Array(vertexCount * 3);
  const edgeHidden = new Float32Array(vertexCount * 3);
  let offset = 0;
  let hiddenEdges = 0;
  for (const mesh of meshes) {
    const count = mesh.vertices.length / 3;
    if (mesh.baryo.length !== mesh.vertices.length || mesh.edgeExclude.length !== count || count % 3 !== 0)
      throw new Error('Area mesh without one barycentric coordinate and weight per triangle corner');
    positions.set(mesh.vertices, 3 * offset);
    barycentric.set(mesh.baryo, 3 * offset);
    hiddenEdges += edgeHiddenOf(mesh, count / 3, edgeHidden, 3 * offset);
    offset += count;
  }

  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.BufferAttribute(positions, 3));
  geometry.setAttribute('barycentric', new THREE.BufferAttribute(barycentric, 3));
  geometry.setAttribute('edgeHidden', new THREE.BufferAttribute(edgeHidden, 3));
  const material = new THREE.ShaderMaterial({
    vertexShader,
    fragmentShader,
    side: THREE.DoubleSide,
    uniforms: {
      fillColor: { value: new THREE.Color(0xe3e9f0) },
      wireColor: { value: new THREE.Color(0x46546a) },
      wireWidth: { value: 1.0 },
      showWire: { value: 1.0 },
    },
    // Outlines and diagrams in the plane of the area stay in front of it.
    polygonOffset: true,
    polygonOffsetFactor: 1,
    polygonOffsetUnits: 1,
  });
  const areas = new THREE.Mesh(geometry, material);
  // Drawn to one colour only, the first shows the edges or not.
  areas.userData.showColor = (color) => { material.uniforms.showWire.value = color === 0 ? 1.0 : 0.0; };

  const outlineGeometry = new THREE.BufferGeometry();
  outlineGeometry.setAttribute('position', new THREE.BufferAttribute(outlineSegments(meshes), 3));
  const outlines = new THREE.LineSegments(outlineGeometry, new THREE.LineBasicMaterial({ color: 0x10243e }));

  const triangles = vertexCount / 3;
  return {
    areas,
    outlines,
    stats: {
      triangles,
      wireEdges: 3 * triangles - hiddenEdges,
      outlineSegments: outlineGeometry.attributes.position.count / 2,
      outlineLoops: meshes.reduce((sum, mesh) => sum + mesh.outlines.length, 0),
    },
  };
}
