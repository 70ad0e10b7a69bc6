// Text labels pinned to points of the model, as HTML over the canvas so that
// they stay crisp at any zoom. Many more labels are offered than shown: on
// every render they are projected and thinned (label_placement.js), and only
// the ones shown own an element, taken from a pool.

import * as THREE from 'three';
import { placeLabels } from './label_placement.js';

// The box a label takes on screen, from its text: close enough for thinning
// without asking the browser to lay every candidate out.
const CHAR_WIDTH = 7.5;
const PADDING = 10;
const HEIGHT = 20;

export class LabelLayer {
  constructor(container) {
    this.container = container;
    this.labels = [];
    this.shown = 0;
    this.visible = true;
    this.pool = [];
    this.matrix = new THREE.Matrix4();
  }

  // `labels`: { position: [x, y, z], text, always, priority, span } where
  // `span` ([x0, y0, z0, x1, y1, z1], optional) is the stretch of model the
  // label speaks for: it shows only while that stretch is at least as long
  // on screen as the label is wide.
  set(labels) {
    this.labels = labels.map((label) => ({ ...label, width: label.text.length * CHAR_WIDTH + PADDING }));
  }

  clear() { this.set([]); }

  setVisible(visible) { this.visible = visible; }

  update(camera, width, height) {
    const placed = this.visible ? this.place(camera, width, height) : [];
    while (this.pool.length < placed.length) {
      const element = document.createElement('div');
      this.container.appendChild(element);
      this.pool.push(element);
    }
    placed.forEach(({ label, x, y }, i) => {
      const element = this.pool[i];
      const className = `label${label.always ? ' extreme' : ''}`;
      if (element.className !== className) element.className = className;
      if (element.textContent !== label.text) element.textContent = label.text;
      element.style.display = '';
      element.style.transform = `translate(-50%, -50%) translate(${x.toFixed(1)}px, ${y.toFixed(1)}px)`;
    });
    for (let i = placed.length; i < this.pool.length; ++i) this.pool[i].style.display = 'none';
    this.shown = placed.length;
  }

  place(camera, width, height) {
    this.matrix.multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse);
    const e = this.matrix.elements;
    // Screen pixels of a model point, or null behind the eye or the depth range.
    const project = (p, offset = 0) => {
      const x = p[offset], y = p[offset + 1], z = p[offset + 2];
      const w = e[3] * x + e[7] * y + e[11] * z + e[15];
      if (w <= 0) return null;
      const depth = (e[2] * x + e[6] * y + e[10] * z + e[14]) / w;
      if (depth < -1 || depth > 1) return null;
      return [((e[0] * x + e[4] * y + e[8] * z + e[12]) / w + 1) / 2 * width,
        (1 - (e[1] * x + e[5] * y + e[9] * z + e[13]) / w) / 2 * height];
    };
    const items = [];
    for (const label of this.labels) {
      const at = project(label.position);
      if (!at) continue;
      if (label.span && !label.always) {
        const a = project(label.span, 0);
        const b = project(label.span, 3);
        if (!a || !b || Math.hypot(a[0] - b[0], a[1] - b[1]) < label.width) continue;
      }
      const { width, always, priority } = label;
      items.push({ label, x: at[0], y: at[1], width, height: HEIGHT, always, priority });
    }
    return placeLabels(items, width, height).map((i) => items[i]);
  }

  // Labels on screen since the last render.
  get count() { return this.shown; }
}
