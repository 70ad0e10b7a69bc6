// Text labels pinned to points of the model, as HTML over the canvas: they
// stay crisp and readable at any zoom. Positions follow the camera on every
// render.

import * as THREE from 'three';

export class LabelLayer {
  constructor(container) {
    this.container = container;
    this.labels = [];
    this.visible = true;
    this.projected = new THREE.Vector3();
  }

  add(position, text, className) {
    const element = document.createElement('div');
    element.className = `label ${className}`;
    element.textContent = text;
    this.container.appendChild(element);
    this.labels.push({ position: position.clone(), element });
  }

  clear() {
    for (const { element } of this.labels) element.remove();
    this.labels = [];
  }

  setVisible(visible) { this.visible = visible; }

  update(camera, width, height) {
    for (const { position, element } of this.labels) {
      this.projected.copy(position).project(camera);
      const behind = this.projected.z > 1 || this.projected.z < -1;
      element.style.display = this.visible && !behind ? '' : 'none';
      const x = (this.projected.x + 1) / 2 * width;
      const y = (1 - this.projected.y) / 2 * height;
      element.style.transform = `translate(-50%, -50%) translate(${x.toFixed(1)}px, ${y.toFixed(1)}px)`;
    }
  }

  get count() { return this.labels.length; }
}
