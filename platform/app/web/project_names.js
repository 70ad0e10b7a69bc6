// Short names for the project list: each file relative to the folder that
// all listed files share (the server's projects folder, as a rule), so that
// the list shows "floor/large.db" where the server holds
// "/srv/fea/projects/floor/large.db". The full path stays for the tooltip.

// `paths`: the files as the server lists them. Resolves to one name per path.
export function shortProjectNames(paths) {
  const split = paths.map((path) => path.split(/[\\/]/));
  const folders = split.map((parts) => parts.slice(0, -1));
  let shared = folders.length ? folders[0].length : 0;
  for (const folder of folders) {
    let i = 0;
    while (i < shared && i < folder.length && folder[i] === folders[0][i]) ++i;
    shared = i;
  }
  return split.map((parts) => parts.slice(shared).join('/'));
}
