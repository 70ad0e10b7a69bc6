// The status line and the controls that wait for the model: each stage of
// loading says what it does and how far it got, and a control that cannot be
// used until the model is there says so.

const $ = (id) => document.getElementById(id);
const WAITING = 'Waiting for the model to load';
// Controls that act on a loaded model. Picking another project stays open:
// a new choice cancels the load under way.
const MODEL_CONTROLS = ['loadcase', 'component', 'view', 'fit', 'deformed-scale', 'diagram-scale'];

export function setStatus(text, state = document.body.dataset.state) {
  $('status').textContent = text;
  document.body.dataset.state = state;
}

export function setModelControls(enabled) {
  for (const id of MODEL_CONTROLS) {
    const control = $(id);
    control.disabled = !enabled || (id === 'loadcase' && control.options.length === 0);
    control.title = enabled ? '' : WAITING;
  }
}

function megabytes(bytes) { return `${(bytes / 1e6).toFixed(1)} MB`; }

// Bytes of several replies that arrive at once, summed for one status line:
// `track()` gives each request its progress callback; `report(text)` is
// called with e.g. "Area meshes: 12.3 of 31.6 MB".
export class Transfer {
  constructor(label, report) {
    this.label = label;
    this.report = report;
    this.received = [];
    this.totals = [];
    report(`${label}…`);
  }

  track() {
    const i = this.received.length;
    this.received.push(0);
    this.totals.push(0);
    return (received, total) => {
      this.received[i] = received;
      this.totals[i] = total;
      this.report(this.text());
    };
  }

  text() {
    const received = this.received.reduce((a, b) => a + b, 0);
    const known = this.totals.every((t) => t > 0);
    const total = this.totals.reduce((a, b) => a + b, 0);
    return known ? `${this.label}: ${megabytes(received)} of ${megabytes(total)}…` : `${this.label}: ${megabytes(received)}…`;
  }
}
