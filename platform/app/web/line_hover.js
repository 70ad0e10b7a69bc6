// Hovering a line shows its values of the drawn component: at its ends, and
// its largest and smallest with where they are. The line is the one nearest
// to the pointer on screen, within a few pixels.

import * as THREE from 'three';
import { COMPONENTS, formatValue } from './force_diagrams.js';

const REACH = 8;  // px

export class LineHover {
  constructor(canvas, tooltip, view) {
    this.canvas = canvas;
    this.tooltip = tooltip;
    this.view = view;
    this.diagram = null;
    this.pending = null;
    this.matrix = new THREE.Matrix4();
    canvas.addEventListener('pointermove', (event) => {
      if (event.buttons !== 0) { this.hide(); return; }
      if (this.pending) return;
      this.pending = requestAnimationFrame(() => {
        this.pending = null;
        this.show(event.offsetX, event.offsetY);
      });
    });
    canvas.addEventListener('pointerleave', () => this.hide());
  }

  // `prepared` and `values` as buildForceDiagrams had them; null for none.
  set(diagram) {
    this.diagram = diagram;
    this.hide();
  }

  hide() { this.tooltip.hidden = true; }

  show(x, y) {
    const line = this.diagram && this.nearest(x, y);
    if (line === null || line === undefined) { this.hide(); return; }
    const { prepared, values, component } = this.diagram;
    const { number, forces } = prepared[line];
    const v = values[line];
    let max = 0;
    let min = 0;
    v.forEach((value, i) => { if (value > v[max]) max = i; if (value < v[min]) min = i; });
    const s = (i) => `${+(forces[i].s ?? 0).toFixed(2)} m`;
    this.tooltip.textContent = [
      `Line ${number}: ${component} [${COMPONENTS[component].unit}]`,
      `start ${formatValue(v[0])}, end ${formatValue(v[v.length - 1])}`,
      `largest ${formatValue(v[max])} at ${s(max)}`,
      `smallest ${formatValue(v[min])} at ${s(min)}`,
    ].join('\n');
    this.tooltip.style.transform = `translate(${x + 14}px, ${y + 14}px)`;
    this.tooltip.hidden = false;
  }

  nearest(x, y) {
    const camera = this.view.camera;
    const width = this.canvas.clientWidth;
    const height = this.canvas.clientHeight;
    this.matrix.multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse);
    const e = this.matrix.elements;
    const project = (p, o) => {
      const w = e[3] * p[o] + e[7] * p[o + 1] + e[11] * p[o + 2] + e[15];
      if (w <= 0) return null;
      return [((e[0] * p[o] + e[4] * p[o + 1] + e[8] * p[o + 2] + e[12]) / w + 1) / 2 * width,
        (1 - (e[1] * p[o] + e[5] * p[o + 1] + e[9] * p[o + 2] + e[13]) / w) / 2 * height];
    };
    let best = null;
    let bestDistance = REACH;
    this.diagram.prepared.forEach(({ ends }, line) => {
      const a = project(ends, 0);
      const b = project(ends, 3);
      if (!a || !b) return;
      const distance = distanceToSegment(x, y, a, b);
      if (distance < bestDistance) { bestDistance = distance; best = line; }
    });
    return best;
  }
}

function distanceToSegment(x, y, a, b) {
  const dx = b[0] - a[0];
  const dy = b[1] - a[1];
  const lengthSq = dx * dx + dy * dy;
  const t = lengthSq > 0 ? Math.min(Math.max(((x - a[0]) * dx + (y - a[1]) * dy) / lengthSq, 0), 1) : 0;
  return Math.hypot(x - a[0] - t * dx, y - a[1] - t * dy);
}
