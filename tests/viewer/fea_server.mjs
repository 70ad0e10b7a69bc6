// Starts fea-server on a free loopback port for the page's test and
// benchmark; resolves to { url, process } once the server names its address.

import { spawn } from 'node:child_process';
import { join } from 'node:path';

export function startServer(bin, projects, { args = [], env = {} } = {}) {
  const server = spawn(join(bin, 'fea-server'), ['--port', '0', '--projects', projects, ...args], {
    env: { ...process.env, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  server.stderr.on('data', () => {});
  return new Promise((resolve, reject) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(seen);
      if (match) resolve({ url: match[1], process: server });
    });
    server.on('exit', (code) => reject(new Error(`fea-server exited with ${code}: ${seen}`)));
  });
}
