// The length that symbols and diagrams are sized by: a typical member of the
// model, not its extent. A floor of 80 m has 4 m beams; a quarter of its
// diagonal drawn on each of them is a wall of spikes.

// The median length of the structural lines (LinePath), or, for a model
// without lines, a twentieth of `modelSize`.
export function typicalMemberLength(paths, modelSize) {
  const lengths = paths.filter((path) => path.usable && path.length > 0).map((path) => path.length).sort((a, b) => a - b);
  if (lengths.length === 0) return modelSize / 20;
  return lengths[Math.floor(lengths.length / 2)];
}
