// The layers of the scene drawn into pictures of their own, colour and
// depth, and the pictures composed on the canvas by one full-screen pass.
// Where the browser draws in software, a frame of a large model takes the
// better part of a second and a composition some tens of milliseconds; so
// while the camera stands still, a picture is drawn again only when one of
// its layers changed: showing or hiding a layer with a picture of its own
// composes only, a new diagram draws the diagram only. Layers that are cheap
// to draw share a picture, as each picture adds to every composition. While
// the camera moves, the scene is drawn straight to the canvas, as fast as it
// draws, and the pictures are drawn again once it stands still.
//
// Opaque pictures compose as one depth-tested scene would: per pixel the
// nearest, the later picture on a tie, as it would be drawn last. Overlays
// (see-through layers) are drawn over the depth of the opaque layers shown,
// as in one scene, so their pictures hold what of them is seen, with its
// coverage (premultiplied, as blending over a clear picture leaves it), and
// their nearest depth; they are laid over the opaque picture farthest first.
//
// Showing or hiding an opaque layer changes what the overlays' pictures
// hold. That frame composes the pictures at hand, each overlay where its
// nearest depth lies in front of the opaque picture, which is right wherever
// its fragments at a pixel lie all in front of or all behind the layer that
// came or went; once nothing changed for a moment, the overlays are drawn
// again and composed once more.

import * as THREE from 'three';

// Nothing changed for this long: pictures out of date are drawn again.
const SETTLE_MS = 150;

const screenVertex = `
void main() {
  gl_Position = vec4(position.xy, 0.0, 1.0);
}`;

const numbered = (pictures) => pictures.map((picture, i) => ({ ...picture, i }));

function declarations(pictures) {
  return pictures.map((_, i) => `uniform bool shown${i};\nuniform sampler2D color${i};\nuniform sampler2D depth${i};`)
    .join('\n');
}

// The nearest depth of the opaque pictures shown.
function opaqueDepthFragment(pictures) {
  const steps = numbered(pictures).filter(({ overlay }) => !overlay).map(({ i }) => `
  if (shown${i}) depth = min(depth, texelFetch(depth${i}, pixel, 0).r);`);
  return `
${declarations(pictures)}
void main() {
  ivec2 pixel = ivec2(gl_FragCoord.xy);
  float depth = 1.0;
${steps.join('')}
  gl_FragDepth = depth;
  gl_FragColor = vec4(0.0);
}`;
}

function composeFragment(pictures) {
  const opaque = numbered(pictures).filter(({ overlay }) => !overlay).map(({ i }) => `
  if (shown${i}) {
    d = texelFetch(depth${i}, pixel, 0).r;
    if (d <= depth && d < 1.0) {
      color = texelFetch(color${i}, pixel, 0);
      depth = d;
    }
  }`);
  // Overlay k in layerK and depthK, sorted farthest first by unrolled
  // compare-and-swap: indexing arrays by variables is slow in software.
  const overlays = numbered(pictures).filter(({ overlay }) => overlay);
  const gathered = overlays.map(({ i }, k) => `
  vec4 layer${k} = vec4(0.0);
  float depth${k} = 1.0;
  if (shown${i}) {
    d = texelFetch(depth${i}, pixel, 0).r;
    if (d < depth) {
      layer${k} = texelFetch(color${i}, pixel, 0);
      depth${k} = d;
    }
  }`);
  const sorted = [];
  for (let a = 0; a < overlays.length; ++a) {
    for (let b = a + 1; b < overlays.length; ++b) {
      sorted.push(`
  if (depth${b} > depth${a}) {
    c = layer${a}; layer${a} = layer${b}; layer${b} = c;
    d = depth${a}; depth${a} = depth${b}; depth${b} = d;
  }`);
    }
    sorted.push(`
  color.rgb = layer${a}.rgb + (1.0 - layer${a}.a) * color.rgb;`);
  }
  return `
uniform vec3 background;
${declarations(pictures)}
void main() {
  ivec2 pixel = ivec2(gl_FragCoord.xy);
  vec4 color = vec4(background, 1.0);
  float depth = 1.0;
  float d;
  vec4 c;
${opaque.join('')}
${gathered.join('')}
  // The farthest first, each laid over what lies behind it.
${sorted.join('')}
  gl_FragColor = vec4(color.rgb, 1.0);
}`;
}

function screenPass(fragmentShader, uniforms, options) {
  const pass = new THREE.Mesh(new THREE.PlaneGeometry(2, 2),
    new THREE.ShaderMaterial({ vertexShader: screenVertex, fragmentShader, uniforms, ...options }));
  pass.frustumCulled = false;
  return pass;
}

// Materials whose fragments blend but leave no depth; a second pass with
// colour off gives the picture their depth too.
function depthlessMeshes(objects) {
  const meshes = [];
  for (const object of objects)
    object.traverse((o) => { if (o.material && !o.material.depthWrite) meshes.push(o); });
  return meshes;
}

export class LayerCache {
  // `pictures`: [{ layers: [name], overlay, colors }] in the order they
  // compose, the opaque ones first. A picture of several colours is drawn by
  // a material that writes each of them at once, and `choose` tells which
  // one is shown.
  constructor(renderer, scene, pictures, background) {
    this.renderer = renderer;
    this.scene = scene;
    this.pictures = pictures.map(({ layers, overlay = false, colors = 1 }) => {
      const target = new THREE.WebGLRenderTarget(1, 1, {
        count: colors,
        depthTexture: new THREE.DepthTexture(1, 1),
        // The canvas's colours, as the canvas would blend them: three.js
        // encodes colours for the screen when drawing to it or to a target
        // marked as a headset's, and a plain RGBA8 store keeps them encoded.
        colorSpace: THREE.SRGBColorSpace,
        internalFormat: 'RGBA8',
      });
      target.isXRRenderTarget = true;
      // `drawn`: the layers shown when it was drawn, while it is up to date;
      // `over`: for an overlay, the opaque layers it was drawn over;
      // `draws`: how often it was drawn.
      return { layers, overlay, target, color: 0, drawn: null, over: null, draws: 0 };
    });
    this.objects = new Map();
    this.pictureOf = new Map(this.pictures.flatMap((picture) => picture.layers.map((name) => [name, picture])));
    this.size = new THREE.Vector2();
    this.viewMatrix = new THREE.Matrix4();
    this.projectionMatrix = new THREE.Matrix4();
    this.settling = 0;
    // What the canvas shows, as `composition()` tells it, or null.
    this.composed = null;

    // As the canvas is cleared: the colour's encoded components as they stand.
    const encoded = [16, 8, 0].map((shift) => ((background >> shift) & 0xff) / 0xff);
    const uniforms = { background: { value: new THREE.Vector3(...encoded) } };
    this.pictures.forEach((picture, i) => {
      uniforms[`shown${i}`] = { value: false };
      uniforms[`color${i}`] = { value: picture.target.textures[0] };
      uniforms[`depth${i}`] = { value: picture.target.depthTexture };
    });
    this.uniforms = uniforms;
    this.compose = screenPass(composeFragment(this.pictures), uniforms, { depthTest: false, depthWrite: false });
    this.opaqueDepth = screenPass(opaqueDepthFragment(this.pictures), uniforms,
      { colorWrite: false, depthFunc: THREE.AlwaysDepth });
    this.screenCamera = new THREE.OrthographicCamera();
  }

  // A new object for the layer, or none. Each picture's objects are seen on
  // a layer of three.js's own (its index + 1), so that drawing one picture
  // passes over the others; the canvas sees them all.
  set(name, object) {
    this.objects.set(name, object);
    const channel = this.pictures.indexOf(this.pictureOf.get(name)) + 1;
    object?.traverse((o) => o.layers.set(channel));
    this.invalidate(name);
  }

  // The layer's object changed what it draws.
  invalidate(name) { this.pictureOf.get(name).drawn = null; }

  choose(name, color) { this.pictureOf.get(name).color = color; }

  render(camera) {
    clearTimeout(this.settling);
    if (this.moved(camera)) {
      for (const picture of this.pictures) {
        picture.drawn = null;
        for (const object of this.objectsOf(picture)) object.userData.showColor?.(picture.color);
      }
      camera.layers.enableAll();
      this.renderer.render(this.scene, camera);
      this.composed = null;
      this.settling = setTimeout(() => this.drawChanged(camera, true), SETTLE_MS);
      return;
    }
    this.drawChanged(camera, false);
    this.composeIfChanged();
    if (this.pictures.some((picture) => this.overlayOutdated(picture))) {
      this.settling = setTimeout(() => {
        this.drawChanged(camera, true);
        this.composeIfChanged();
      }, SETTLE_MS);
    }
  }

  // A change that no picture shows (the labels, say) leaves the canvas be.
  composeIfChanged() {
    const composition = this.composition();
    if (composition === this.composed) return;
    this.pictures.forEach((picture, i) => {
      this.uniforms[`color${i}`].value = picture.target.textures[picture.color];
    });
    this.setShown();
    this.renderer.render(this.compose, this.screenCamera);
    this.composed = composition;
  }

  composition() {
    return this.pictures.map((picture) => `${picture.draws}:${picture.color}:${this.shownLayers(picture)}`).join('|');
  }

  // Whether the camera or the canvas changed since the pictures were drawn;
  // notes them as they are now.
  moved(camera) {
    const size = this.renderer.getDrawingBufferSize(new THREE.Vector2());
    camera.updateMatrixWorld();
    const moved = !size.equals(this.size) || !camera.matrixWorldInverse.equals(this.viewMatrix)
      || !camera.projectionMatrix.equals(this.projectionMatrix);
    if (!size.equals(this.size)) for (const picture of this.pictures) picture.target.setSize(size.x, size.y);
    this.size.copy(size);
    this.viewMatrix.copy(camera.matrixWorldInverse);
    this.projectionMatrix.copy(camera.projectionMatrix);
    return moved;
  }

  objectsOf(picture) {
    return picture.layers.map((name) => this.objects.get(name)).filter(Boolean);
  }

  // The names of the picture's layers shown now, as one key.
  shownLayers(picture) {
    return picture.layers.filter((name) => this.objects.get(name)?.visible).join(' ');
  }

  // The opaque layers shown and their pictures' state, as one key.
  opaqueKey() {
    return this.pictures.filter((p) => !p.overlay).map((p) => `${p.draws}:${this.shownLayers(p)}`).join('|');
  }

  overlayOutdated(picture) {
    return picture.overlay && picture.drawn !== null && this.shownLayers(picture) !== ''
      && picture.over !== this.opaqueKey();
  }

  setShown() {
    this.pictures.forEach((picture, i) => { this.uniforms[`shown${i}`].value = this.shownLayers(picture) !== ''; });
  }

  // Draws the shown pictures that are out of date; with `overlays`, also the
  // overlays drawn over other opaque layers than those shown now.
  drawChanged(camera, overlays) {
    const stale = this.pictures.filter((picture) => {
      const shown = this.shownLayers(picture);
      return shown !== '' && (shown !== picture.drawn || (overlays && this.overlayOutdated(picture)));
    });
    if (stale.length === 0) return;
    const clearColor = this.renderer.getClearColor(new THREE.Color());
    const clearAlpha = this.renderer.getClearAlpha();
    const autoClear = this.renderer.autoClear;
    this.renderer.setClearColor(0x000000, 0);
    this.renderer.autoClear = false;
    this.scene.traverse((o) => { if (o.isLight) o.layers.enableAll(); });
    this.setShown();
    try {
      for (const picture of stale) this.draw(picture, camera);
    } finally {
      camera.layers.enableAll();
      this.renderer.setClearColor(clearColor, clearAlpha);
      this.renderer.autoClear = autoClear;
      this.renderer.setRenderTarget(null);
    }
  }

  // Draws the picture's layers shown into it; an overlay over the depth of
  // the opaque layers shown.
  draw(picture, camera) {
    const objects = this.objectsOf(picture).filter((object) => object.visible);
    // Every colour is drawn at once; the first is the one a single colour shows.
    for (const object of objects) object.userData.showColor?.(0);
    this.renderer.setRenderTarget(picture.target);
    this.renderer.clear();
    if (picture.overlay) {
      this.renderer.render(this.opaqueDepth, this.screenCamera);
      picture.over = this.opaqueKey();
    }
    camera.layers.set(this.pictures.indexOf(picture) + 1);
    this.renderer.render(this.scene, camera);
    picture.drawn = this.shownLayers(picture);
    picture.draws += 1;
    const depthless = depthlessMeshes(objects);
    if (depthless.length === 0) return;
    const others = [];
    for (const object of objects)
      object.traverse((o) => { if (o.material && o.visible && !depthless.includes(o)) others.push(o); });
    for (const o of others) o.visible = false;
    for (const mesh of depthless) Object.assign(mesh.material, { colorWrite: false, depthWrite: true });
    try {
      this.renderer.render(this.scene, camera);
    } finally {
      for (const mesh of depthless) Object.assign(mesh.material, { colorWrite: true, depthWrite: false });
      for (const o of others) o.visible = true;
    }
  }
}
