// The results of one project's load cases, each read once: those the user
// chooses, and, while the page is idle, those near the chosen one in the
// list, so that the first switch to them finds them read.
//
// Invariants: at most one read ahead is in flight, and none while a read the
// user asked for is; a read the user asked for is aborted when no choice
// wants it any more, and then forgotten, so that a later choice reads it
// afresh; a read ahead of the load case the user then chooses is adopted, not
// sent twice. Once closed (another project), nothing is read or kept.

// Bytes of replies kept before reading ahead stops: a model with hundreds
// of load cases is not read whole into the page.
export const AHEAD_BUDGET_BYTES = 64e6;

export class LoadcaseResults {
  // `read(loadcase, signal, track)` resolves to the load case's results;
  // `track()` gives each of its requests a progress callback (status.js).
  constructor(read, budget = AHEAD_BUDGET_BYTES) {
    this.read = read;
    this.budget = budget;
    this.entries = new Map();  // load case -> entry (see #start)
    this.closed = false;
  }

  has(loadcase) { return this.entries.get(loadcase)?.done === true; }

  value(loadcase) { return this.has(loadcase) ? this.entries.get(loadcase).value : undefined; }

  // The results the user chose, read or adopted. `signal` ends the wait;
  // `transfer` (status.js) hears of the bytes still to come.
  async get(loadcase, signal, transfer) {
    let entry = this.entries.get(loadcase);
    if (entry?.done) return entry.value;
    if (!entry) {
      this.#abort((other) => other.ahead);
      entry = this.#start(loadcase, false);
    }
    entry.ahead = false;
    entry.wanted += 1;
    entry.listen(transfer);
    const unwanted = () => {
      entry.wanted -= 1;
      if (entry.wanted === 0 && !entry.done) this.#drop(entry);
    };
    signal.addEventListener('abort', unwanted, { once: true });
    try {
      return await entry.promise;
    } finally {
      signal.removeEventListener('abort', unwanted);
      if (!signal.aborted) entry.wanted -= 1;
    }
  }

  // Starts reading the first load case of `nearest` not yet read, unless a
  // read is in flight or the budget is spent. Resolves when that read ends
  // (true when one was made), quietly also when it fails or is aborted.
  async readAhead(nearest) {
    if (this.closed || [...this.entries.values()].some((e) => !e.done)) return false;
    if (this.#bytesKept() >= this.budget) return false;
    const loadcase = nearest.find((lc) => !this.entries.has(lc));
    if (loadcase === undefined) return false;
    try {
      await this.#start(loadcase, true).promise;
      return true;
    } catch {
      return false;
    }
  }

  close() {
    this.closed = true;
    this.#abort(() => true);
    this.entries.clear();
  }

  #start(loadcase, ahead) {
    const controller = new AbortController();
    const received = [];
    const entry = {
      loadcase, ahead, controller, done: false, value: undefined, wanted: 0,
      bytes: () => received.reduce((a, b) => a + b, 0),
      transfer: null,  // whoever listens now, and its progress callbacks
      report: [],
      listen(transfer) {
        this.transfer = transfer;
        this.report = received.map(() => transfer.track());
        received.forEach((bytes, i) => this.report[i](bytes, 0));
      },
    };
    const track = () => {
      const i = received.push(0) - 1;
      if (entry.transfer) entry.report[i] = entry.transfer.track();
      return (bytes, total) => {
        received[i] = bytes;
        entry.report[i]?.(bytes, total);
      };
    };
    entry.promise = this.read(loadcase, controller.signal, track).then((value) => {
      entry.done = true;
      entry.value = value;
      return value;
    });
    // A failed read is forgotten, so that the next choice of its load case
    // reads it again (and shows the error again if it fails again).
    entry.promise.catch(() => {
      if (this.entries.get(loadcase) === entry) this.entries.delete(loadcase);
    });
    this.entries.set(loadcase, entry);
    return entry;
  }

  #drop(entry) {
    entry.controller.abort();
    if (this.entries.get(entry.loadcase) === entry) this.entries.delete(entry.loadcase);
  }

  #abort(which) {
    for (const entry of [...this.entries.values()]) if (!entry.done && which(entry)) this.#drop(entry);
  }

  #bytesKept() {
    let bytes = 0;
    for (const entry of this.entries.values()) bytes += entry.bytes();
    return bytes;
  }
}

// The load cases of `list` ordered by their distance in it from `chosen`,
// the one below before the one above; `chosen` itself left out.
export function nearestLoadcases(list, chosen) {
  const at = list.indexOf(chosen);
  const order = [];
  for (let d = 1; d < list.length; ++d) {
    if (at + d < list.length) order.push(list[at + d]);
    if (at - d >= 0) order.push(list[at - d]);
  }
  return at < 0 ? [...list] : order;
}
