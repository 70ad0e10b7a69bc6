// Calls to fea-server through the same /rpc routes as every other client.
// The token, when the server wants one, is asked for once and kept for the
// browser tab only (sessionStorage), never in the page or its address.

import { CompactBinaryReader, marshalStruct } from './compact_binary.js';

export const MANAGER_ID = 'tessarin.model.fea.ProjectManager_Service';
const TOKEN_KEY = 'fea-server-token';
const JSON_TYPE = 'application/json';
const COMPACT_TYPE = 'application/x-bond-compact-binary';
const utf8 = new TextDecoder();

export class RpcError extends Error {
  constructor(status, type, message) {
    super(message);
    this.status = status;
    this.type = type;
  }
}

export class RpcClient {
  // `askToken(wrongBefore)` resolves to the token the user typed, or null to give up.
  constructor(askToken) {
    this.askToken = askToken;
    this.tokenPrompt = null;  // calls refused at the same time share one question
    this.projectNames = new Map();  // service id -> the name it was opened by
  }

  // Service ids are numbered by each server on its own. Behind a proxy in
  // front of several servers, a call on a project reaches the server that
  // holds it only by naming the project (X-Fea-Project), so `open` is sent
  // with the name and every later call on the id it returned likewise.
  async open(name) {
    const reply = await this.callJson(MANAGER_ID, 'open', { filename: name }, { project: name });
    this.projectNames.set(reply.instance_id, name);
    return reply;
  }

  // `options`: `signal` aborts the call; `onProgress(received, total)` hears
  // of the reply's bytes as they arrive (`total` 0 when not known).
  async callJson(service, operation, request = {}, options = {}) {
    const response = await this.post(service, operation, JSON_TYPE, JSON.stringify(request), options);
    return JSON.parse(utf8.decode(await bodyOf(response, options.onProgress)));
  }

  // `fields` as marshalStruct takes them; resolves to a reader of the reply.
  async callCompact(service, operation, fields, options = {}) {
    const response = await this.post(service, operation, COMPACT_TYPE, marshalStruct(fields), options);
    return CompactBinaryReader.unmarshal(await bodyOf(response, options.onProgress));
  }

  async post(service, operation, contentType, body, { signal, project = this.projectNames.get(service) } = {}) {
    const url = `/rpc/${encodeURIComponent(service)}/${encodeURIComponent(operation)}`;
    for (let attempt = 0; ; ++attempt) {
      const headers = { 'Content-Type': contentType };
      if (project) headers['X-Fea-Project'] = utf8Bytes(project);
      const token = sessionStorage.getItem(TOKEN_KEY);
      if (token) headers.Authorization = `Bearer ${token}`;
      const response = await fetch(url, { method: 'POST', headers, body, signal });
      if (response.ok) return response;
      const failure = await errorOf(response);
      // Two chances to type the token, then the call fails like any other.
      if (response.status === 401 && attempt < 2) {
        if (await this.renewToken(token, attempt > 0 || Boolean(token))) continue;
      }
      throw failure;
    }
  }

  // Resolves true when a token other than the refused one is there to try.
  async renewToken(refused, wrongBefore) {
    const current = sessionStorage.getItem(TOKEN_KEY);
    if (current && current !== refused) return true;
    if (!this.tokenPrompt) {
      this.tokenPrompt = this.askToken(wrongBefore).finally(() => { this.tokenPrompt = null; });
    }
    const typed = await this.tokenPrompt;
    if (!typed) return false;
    sessionStorage.setItem(TOKEN_KEY, typed);
    return true;
  }
}

// fetch sends each character of a header as one byte; other clients send a
// name's UTF-8 bytes, and the proxy must see the same bytes from all of them.
function utf8Bytes(text) {
  return String.fromCharCode(...new TextEncoder().encode(text));
}

// The reply's bytes, read chunk by chunk when someone wants to hear of them.
async function bodyOf(response, onProgress) {
  if (!onProgress || !response.body) return new Uint8Array(await response.arrayBuffer());
  // A compressed reply's length counts the compressed bytes, while the
  // stream yields them inflated: then the total is not known.
  const total = response.headers.get('Content-Encoding') ? 0 : Number(response.headers.get('Content-Length') ?? 0);
  const chunks = [];
  let received = 0;
  const reader = response.body.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    received += value.byteLength;
    onProgress(received, total);
  }
  const bytes = new Uint8Array(received);
  let offset = 0;
  for (const chunk of chunks) { bytes.set(chunk, offset); offset += chunk.byteLength; }
  return bytes;
}

async function errorOf(response) {
  let type = 'http';
  let message = `${response.status} ${response.statusText}`;
  try {
    const body = await response.json();
    if (typeof body.error === 'string') message = body.error;
    if (typeof body.type === 'string') type = body.type;
  } catch {
    // Not an error reply of the server: keep the status line.
  }
  return new RpcError(response.status, type, message);
}
