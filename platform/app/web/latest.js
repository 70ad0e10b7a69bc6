// One kind of work in which the newest start wins: starting it again aborts
// the requests of the run before, and that run learns at its next step that
// it is over, so that a late reply of an old choice never reaches the scene.

// Thrown by a run that a newer one replaced; not a failure to show.
export class Superseded extends Error {
  constructor() {
    super('superseded by a newer choice');
    this.name = 'Superseded';
  }
}

export function isSuperseded(error) {
  return error instanceof Superseded || error?.name === 'AbortError';
}

export class Latest {
  constructor() { this.controller = null; }

  // A run: `signal` for its requests, `check()` after each of its awaits.
  start() {
    this.controller?.abort();
    const controller = new AbortController();
    this.controller = controller;
    return {
      signal: controller.signal,
      check() { if (controller.signal.aborted) throw new Superseded(); },
    };
  }

  cancel() {
    this.controller?.abort();
    this.controller = null;
  }
}
