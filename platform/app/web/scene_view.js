// Renderer, camera and orbit controls; renders only when something changed,
// so a still model costs nothing.
//
// Where the browser draws in software, a frame of a large model takes the
// better part of a second, so dragging renders at most once per display
// frame, the rasterizer is spared multisampling, which cost more than half of
// each frame there, and each layer keeps its picture while the camera stands
// still (layer_cache.js). A graphics card draws the whole scene in a few
// milliseconds, multisampled.

import * as THREE from 'three';
import { OrbitControls } from './OrbitControls.js';
import { LayerCache } from './layer_cache.js';

// CameraKind of a stored view.
const ISOMETRIC = 0;

// Asked of a context of its own, as a canvas keeps the attributes of its
// first context.
function drawsInSoftware() {
  const gl = document.createElement('canvas').getContext('webgl2');
  const info = gl?.getExtension('WEBGL_debug_renderer_info');
  const renderer = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
  gl?.getExtension('WEBGL_lose_context')?.loseContext();
  return /swiftshader|llvmpipe|software/i.test(renderer);
}

const BACKGROUND = 0xf4f6f8;

export class SceneView {
  // `pictures`: the layers' pictures, as layer_cache.js takes them.
  constructor(canvas, labels, pictures) {
    this.canvas = canvas;
    this.labels = labels;
    const software = drawsInSoftware();
    this.renderer = new THREE.WebGLRenderer({ canvas, antialias: !software, preserveDrawingBuffer: true });
    this.renderer.setPixelRatio(window.devicePixelRatio);
    this.renderer.setClearColor(BACKGROUND);
    this.scene = new THREE.Scene();
    this.layers = new Map();
    this.retired = [];
    this.cache = software ? new LayerCache(this.renderer, this.scene, pictures, BACKGROUND) : null;
    this.perspective = new THREE.PerspectiveCamera(40, 1, 0.01, 1000);
    this.orthographic = new THREE.OrthographicCamera(-1, 1, 1, -1, 0.01, 1000);
    for (const camera of [this.perspective, this.orthographic]) {
      camera.up.set(0, 0, 1);
      camera.add(new THREE.DirectionalLight(0xffffff, 1.6));
      this.scene.add(camera);
    }
    this.camera = this.perspective;
    this.camera.position.set(1, -1, 1);
    this.scene.add(new THREE.HemisphereLight(0xffffff, 0x8090a0, 1.4));
    this.controls = new OrbitControls(this.camera, canvas);
    this.frameRequest = 0;
    this.controls.addEventListener('change', () => this.requestRender());
    // Set by the page: the user turned, moved or zoomed the camera.
    this.onUserMove = null;
    this.controls.addEventListener('start', () => this.onUserMove?.());
    this.bounds = new THREE.Sphere(new THREE.Vector3(), 1);
    new ResizeObserver(() => this.resize()).observe(canvas);
    this.resize();
  }

  resize() {
    const width = this.canvas.clientWidth;
    const height = this.canvas.clientHeight;
    if (width === 0 || height === 0) return;
    this.renderer.setSize(width, height, false);
    this.perspective.aspect = width / height;
    this.perspective.updateProjectionMatrix();
    this.fitOrthographic();
    this.render();
  }

  // The model's bounding sphere, for fitting and for the cameras' depth range:
  // around `objects` and the points {x, y, z} of `positions`.
  setBounds(objects, positions) {
    const box = new THREE.Box3();
    for (const object of objects) box.expandByObject(object);
    for (const p of positions) box.expandByPoint(new THREE.Vector3(p.x ?? 0, p.y ?? 0, p.z ?? 0));
    if (box.isEmpty()) box.set(new THREE.Vector3(-1, -1, -1), new THREE.Vector3(1, 1, 1));
    box.getBoundingSphere(this.bounds);
    this.bounds.radius = Math.max(this.bounds.radius, 1e-3);
  }

  get modelSize() { return 2 * this.bounds.radius; }

  // Looks at the whole model from the current direction.
  fit() {
    const direction = new THREE.Vector3().subVectors(this.camera.position, this.controls.target);
    if (direction.lengthSq() === 0) direction.set(1, -1, 1);
    this.place(this.bounds.center, direction.normalize(), this.perspective === this.camera);
  }

  // A stored view: its eye point and viewing direction; the orbit centre is
  // where the direction passes the model.
  showView(camera) {
    const eye = new THREE.Vector3(camera.position?.x ?? 0, camera.position?.y ?? 0, camera.position?.z ?? 0);
    const direction = new THREE.Vector3(camera.direction?.x ?? 0, camera.direction?.y ?? 0, camera.direction?.z ?? 0);
    if (direction.lengthSq() === 0) return;
    direction.normalize();
    const along = new THREE.Vector3().subVectors(this.bounds.center, eye).dot(direction);
    const target = eye.clone().addScaledVector(direction, along > 0 ? along : this.bounds.radius);
    this.use((camera.kind ?? 1) === ISOMETRIC ? this.orthographic : this.perspective);
    this.camera.position.copy(eye);
    this.controls.target.copy(target);
    this.updateDepth(eye.distanceTo(this.bounds.center));
  }

  place(target, direction, perspective) {
    const fov = THREE.MathUtils.degToRad(this.perspective.fov);
    const distance = this.bounds.radius / Math.sin(fov / 2) * 1.05;
    this.use(perspective ? this.perspective : this.orthographic);
    this.controls.target.copy(target);
    this.camera.position.copy(target).addScaledVector(direction, distance);
    this.updateDepth(distance);
  }

  use(camera) {
    this.camera = camera;
    this.controls.object = camera;
  }

  updateDepth(distance) {
    for (const camera of [this.perspective, this.orthographic]) {
      camera.near = Math.max(distance - 4 * this.bounds.radius, distance / 1000, 1e-4);
      camera.far = distance + 4 * this.bounds.radius;
    }
    this.orthographic.zoom = 1;
    this.fitOrthographic();
    this.perspective.updateProjectionMatrix();
    this.controls.update();
    this.render();
  }

  fitOrthographic() {
    const aspect = this.perspective.aspect;
    const half = this.bounds.radius * 1.05;
    Object.assign(this.orthographic, { left: -half * aspect, right: half * aspect, top: half, bottom: -half });
    this.orthographic.updateProjectionMatrix();
  }

  // Puts `object` (or nothing) in the layer's place. The old object's
  // graphics resources go after the next frame: its shader programs pass to
  // a successor drawn in it instead of being built again, which takes the
  // rasterizer of a browser drawing in software a good part of a frame.
  setLayer(name, object) {
    const old = this.layers.get(name);
    if (old) {
      this.scene.remove(old);
      this.retired.push(old);
    }
    this.layers.set(name, object);
    if (object) this.scene.add(object);
    this.cache?.set(name, object);
  }

  // The layer's object draws something else than before.
  layerChanged(name) { this.cache?.invalidate(name); }

  // Which of its colours a layer of several shows.
  chooseColor(name, color) {
    if (this.cache) this.cache.choose(name, color);
    else this.layers.get(name)?.userData.showColor?.(color);
  }

  requestRender() {
    if (this.frameRequest) return;
    this.frameRequest = requestAnimationFrame(() => this.render());
  }

  // Draws now; a frame requested meanwhile would only repeat this one.
  render() {
    cancelAnimationFrame(this.frameRequest);
    this.frameRequest = 0;
    if (this.cache) this.cache.render(this.camera);
    else this.renderer.render(this.scene, this.camera);
    for (const object of this.retired.splice(0))
      object.traverse((o) => { o.geometry?.dispose(); o.material?.dispose(); });
    this.labels.update(this.camera, this.canvas.clientWidth, this.canvas.clientHeight);
  }
}
