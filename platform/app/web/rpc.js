// Calls to fea-server through the same /rpc routes as every other client.
// The token, when the server wants one, is asked for once and kept for the
// browser tab only (sessionStorage), never in the page or its address.

import { CompactBinaryReader, marshalStruct } from './compact_binary.js';

export const MANAGER_ID = 'tessarin.model.fea.ProjectManager_Service';
const TOKEN_KEY = 'fea-server-token';
const JSON_TYPE = 'application/json';
const COMPACT_TYPE = 'application/x-bond-compact-binary';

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
  }

  callJson(service, operation, request = {}) {
    return this.post(service, operation, JSON_TYPE, JSON.stringify(request))
      .then((response) => response.json());
  }

  // `fields` as marshalStruct takes them; resolves to a reader of the reply.
  callCompact(service, operation, fields) {
    return this.post(service, operation, COMPACT_TYPE, marshalStruct(fields))
      .then((response) => response.arrayBuffer())
      .then((buffer) => CompactBinaryReader.unmarshal(buffer));
  }

  async post(service, operation, contentType, body) {
    const url = `/rpc/${encodeURIComponent(service)}/${encodeURIComponent(operation)}`;
    for (let attempt = 0; ; ++attempt) {
      const headers = { 'Content-Type': contentType };
      const token = sessionStorage.getItem(TOKEN_KEY);
      if (token) headers.Authorization = `Bearer ${token}`;
      const response = await fetch(url, { method: 'POST', headers, body });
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
