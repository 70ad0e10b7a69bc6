// Draws a material's geometry as if it stood `offset` model units nearer to
// the eye, without moving it on screen: each vertex slides along its line of
// sight. Diagrams and the deformed shape hang from members that lie in or
// under the slab; without this the slab hides them from above.
//
// `moveVertex` (optional) is GLSL that sets `transformed` for a material that
// also moves its vertices; `name` tells the shader programs apart, as three.js
// would otherwise share one program between materials of the same kind.

export function addDepthOffset(material, offset, { name = 'plain', uniforms = {}, moveVertex = '' } = {}) {
  const depthOffset = { value: offset };
  material.onBeforeCompile = (shader) => {
    Object.assign(shader.uniforms, uniforms, { depthOffset });
    const declarations = Object.keys(uniforms).map((key) => `uniform float ${key};`).join('\n');
    shader.vertexShader = `uniform float depthOffset;\n${declarations}\n${shader.vertexShader}`
      .replace('#include <begin_vertex>', `#include <begin_vertex>\n${moveVertex}`)
      .replace('#include <project_vertex>', `
        vec4 mvPosition = modelViewMatrix * vec4(transformed, 1.0);
        // A perspective projection's last element is 0, an orthographic one's 1.
        vec3 towardEye = projectionMatrix[3][3] == 0.0 ? normalize(-mvPosition.xyz) : vec3(0.0, 0.0, 1.0);
        mvPosition.xyz += towardEye * depthOffset;
        gl_Position = projectionMatrix * mvPosition;`);
  };
  material.customProgramCacheKey = () => `depth-offset-${name}`;
  return depthOffset;
}
