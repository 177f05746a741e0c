// tq571res lsp under a client built on the protocol's reference libraries
// (vscode-languageserver-protocol, vscode-jsonrpc): every request the
// server answers, walked in the order an editor meets them, each answer
// held against what it must be. Positions are JavaScript's, UTF-16 units.
// Usage: node client.js DATAFILE TQ571RES [ARGUMENT...]: the server is
// TQ571RES ARGUMENT... lsp (under Wine: wine tq571res.exe).
'use strict';
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const rpc = require('vscode-jsonrpc/node');
const lsp = require('vscode-languageserver-protocol');

const [dataFile, tool, ...toolArguments] = process.argv.slice(2);
const uri = 'file://' + dataFile;
const waitMs = 10000;

// The file as an editor shows it, with a character beyond the BMP before
// the trailing blank: two UTF-16 units there, one byte in the file ("?").
let text = fs.readFileSync(dataFile, 'latin1').replace('Name=\u00c9cran ', 'Name=\u{1F600}\u00c9cran ');
let version = 1;

const server = spawn(tool, [...toolArguments, 'lsp'], { stdio: ['pipe', 'pipe', 'inherit'] });
const connection = rpc.createMessageConnection(
  new rpc.StreamMessageReader(server.stdout), new rpc.StreamMessageWriter(server.stdin));
const published = [];
const waiting = [];
connection.onNotification(lsp.PublishDiagnosticsNotification.type, (params) => {
  published.push(params);
  for (const w of waiting.splice(0)) w();
});
const shown = [];
connection.onNotification(lsp.ShowMessageNotification.type, (params) => shown.push(params.message));
connection.listen();

// The next diagnostics that satisfy the test, of those published from now on.
function diagnosticsWhere(test, what) {
  const from = published.length;
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no diagnostics ' + what)), waitMs);
    const look = () => {
      const found = published.slice(from).reverse().find(test);
      if (found) {
        clearTimeout(timer);
        resolve(found.diagnostics);
      } else {
        waiting.push(look);
      }
    };
    look();
  });
}
const has = (code) => (p) => p.diagnostics.some((d) => d.code === code);
const lacks = (code) => (p) => p.uri === uri && !p.diagnostics.some((d) => d.code === code);

function offsetAt(source, position) {
  let offset = 0;
  for (let line = 0; line < position.line; ++line) {
    const end = source.slice(offset).search(/\r\n|\r|\n/);
    offset += end + (source.slice(offset + end, offset + end + 2) === '\r\n' ? 2 : 1);
  }
  return offset + position.character;
}

// The edits made in the client's text and sent as incremental changes.
function change(edits) {
  const sorted = [...edits].sort((a, b) => offsetAt(text, b.range.start) - offsetAt(text, a.range.start));
  for (const edit of sorted) {
    const from = offsetAt(text, edit.range.start);
    text = text.slice(0, from) + edit.newText + text.slice(offsetAt(text, edit.range.end));
  }
  connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
    textDocument: { uri, version: ++version },
    contentChanges: sorted.map((e) => ({ range: e.range, text: e.newText })),
  });
}

const at = (line, character) => ({ textDocument: { uri }, position: { line, character } });
const range = (l1, c1, l2, c2) => ({ start: { line: l1, character: c1 }, end: { line: l2, character: c2 } });

async function main() {
  const init = await connection.sendRequest(lsp.InitializeRequest.type, {
    processId: process.pid, rootUri: null, capabilities: { general: { positionEncodings: ['utf-16'] } },
    initializationOptions: { tq571res: { warn: ['nonstandard-timing'] } },
  });
  const caps = init.capabilities;
  assert.equal(caps.positionEncoding, 'utf-16');
  assert.equal(caps.textDocumentSync.change, lsp.TextDocumentSyncKind.Incremental);
  for (const provider of ['hoverProvider', 'completionProvider', 'definitionProvider', 'referencesProvider',
    'documentSymbolProvider', 'renameProvider', 'codeActionProvider']) {
    assert.ok(caps[provider], provider);
  }
  connection.sendNotification(lsp.InitializedNotification.type, {});
  connection.sendNotification(lsp.DidOpenTextDocumentNotification.type,
    { textDocument: { uri, languageId: 'tq571res', version, text } });

  let diagnostics = await diagnosticsWhere(has('unlinked-mode'), 'at open');
  const byCode = (code) => diagnostics.find((d) => d.code === code);
  assert.deepEqual(byCode('unlinked-mode').range, range(7, 5, 7, 16));
  assert.equal(byCode('unlinked-mode').severity, lsp.DiagnosticSeverity.Error);
  assert.equal(byCode('unlinked-mode').relatedInformation[0].location.range.start.line, 9, 'its note at the timing');
  assert.deepEqual(byCode('trailing-blank').range, range(6, 12, 6, 13), 'after two UTF-16 units for one character');
  assert.deepEqual(byCode('not-windows-1252').range, range(6, 5, 6, 7));
  assert.ok(byCode('unused-timing'), 'T:800x600x60');

  // The fixes: the indented key's, safe and preferred; the mode text's, unsafe and so labelled; all safe ones at once.
  const actions = await connection.sendRequest(lsp.CodeActionRequest.type,
    { textDocument: { uri }, range: range(3, 0, 7, 0), context: { diagnostics: [] } });
  const safe = actions.find((a) => a.kind === 'quickfix' && a.isPreferred);
  const unsafe = actions.find((a) => a.kind === 'quickfix' && /\(unsafe/.test(a.title));
  assert.ok(safe && unsafe, JSON.stringify(actions));
  assert.equal(safe.diagnostics[0].code, 'ignored-line');
  const all = await connection.sendRequest(lsp.CodeActionRequest.type,
    { textDocument: { uri }, range: range(0, 0, 0, 0), context: { diagnostics: [], only: ['source.fixAll'] } });
  assert.deepEqual(all.map((a) => a.kind), ['source.fixAll']);
  change(safe.edit.changes[uri]);
  await diagnosticsWhere(lacks('ignored-line'), 'without ignored-line after its fix');
  change(unsafe.edit.changes[uri]);
  assert.ok(text.includes('\nMode=T:640x480x60\n'));
  diagnostics = await diagnosticsWhere(lacks('unlinked-mode'), 'without unlinked-mode after its fix');

  const hover = await connection.sendRequest(lsp.HoverRequest.type, at(9, 3));
  assert.match(hover.contents.value, /640 x 480 at 59\.9\d Hz, 31\.4\d kHz horizontal/);
  assert.match(hover.contents.value, /DMT 0x04, 59\.94 Hz: the standard's timing/);
  assert.match(hover.contents.value, /The commit writes: 2517 640 16 96 48 800 0 60 480 10 2 33 525 0/);
  const blankHover = await connection.sendRequest(lsp.HoverRequest.type, at(6, 12));
  assert.match(blankHover.contents.value, /\*\*trailing-blank\*\*[\s\S]*Wrong:/, 'a diagnostic explained');

  const modes = await connection.sendRequest(lsp.CompletionRequest.type, at(7, 5));
  const sorted = [...modes.items].sort((a, b) => a.sortText.localeCompare(b.sortText)).map((i) => i.label);
  assert.deepEqual(sorted, ['T:800x600x60', 'T:640x480x60'], 'the timing no monitor lists first');
  change([{ range: range(42, 0, 42, 0), newText: '1024x768x60' }]);
  const sections = await connection.sendRequest(lsp.CompletionRequest.type, at(42, 11));
  assert.match(sections.items[0].textEdit.newText, /^\[T:1024x768x60\] ; DMT 0x10, 60\.00 Hz\nPixelClock=65\n/);
  change([{ range: range(42, 0, 42, 11), newText: '' }]);

  const definition = await connection.sendRequest(lsp.DefinitionRequest.type, at(7, 8));
  assert.deepEqual(definition.range, range(9, 1, 9, 13));
  const references = await connection.sendRequest(lsp.ReferencesRequest.type,
    { ...at(9, 3), context: { includeDeclaration: true } });
  assert.deepEqual(references.map((r) => r.range.start.line), [9, 7]);
  const symbols = await connection.sendRequest(lsp.DocumentSymbolRequest.type, { textDocument: { uri } });
  assert.deepEqual(symbols.map((s) => s.name), ['\u{1F600}\u00c9cran ', 'T:640x480x60', 'T:800x600x60']);
  assert.deepEqual(symbols[0].children.map((s) => s.name), ['T:640x480x60']);
  const prepared = await connection.sendRequest(lsp.PrepareRenameRequest.type, at(7, 8));
  assert.equal(prepared.placeholder, 'T:640x480x60');
  const rename = await connection.sendRequest(lsp.RenameRequest.type, { ...at(9, 3), newName: 'T:640x480x75' });
  assert.equal(rename.changes[uri].length, 2);
  await assert.rejects(connection.sendRequest(lsp.RenameRequest.type, { ...at(9, 3), newName: 'T:640x480 75' }),
    (e) => e.code === -32803);
  change(rename.changes[uri]);
  assert.ok(text.includes('\nMode=T:640x480x75\n') && text.includes('\n[T:640x480x75] '));

  // check's settings: a warning left out, and strict makes the others errors.
  connection.sendNotification(lsp.DidChangeConfigurationNotification.type,
    { settings: { tq571res: { strict: true, noWarn: 'unused-timing', warn: 'no-such-code' } } });
  diagnostics = await diagnosticsWhere(lacks('unused-timing'), 'after the settings changed');
  assert.equal(diagnostics.find((d) => d.code === 'trailing-blank').severity, lsp.DiagnosticSeverity.Error);
  assert.ok(shown.some((m) => m.includes("no warning has the code 'no-such-code'")), shown.join('\n'));

  await assert.rejects(connection.sendRequest('tq571res/nosuch', {}), (e) => e.code === -32601);
  connection.sendNotification(lsp.DidCloseTextDocumentNotification.type, { textDocument: { uri } });
  await diagnosticsWhere((p) => p.uri === uri && p.diagnostics.length === 0, 'cleared on close');
  await connection.sendRequest(lsp.ShutdownRequest.type);
  const exited = new Promise((resolve) => server.on('exit', (code) => resolve(code)));
  connection.sendNotification(lsp.ExitNotification.type);
  assert.equal(await exited, 0, 'exit after shutdown');
  console.log('node: every request, diagnostics to exit: ok');
}

main().then(() => process.exit(0), (e) => {
  console.error('node: ' + (e.stack || e));
  server.kill();
  process.exit(1);
});
