// The extension in a mock of VS Code's API, with the real language client
// driving the real tq571res lsp (TQ571RES names the program): activation,
// the diagnostics of an opened file, a quick fix applied, and the path
// and code page settings honoured.
'use strict';

jest.mock('vscode', () => require('./vscode-mock')(jest), { virtual: true });

const fs = require('fs');
const os = require('os');
const path = require('path');
const vscode = require('vscode');
const { MockTextDocument } = require('jest-mock-vscode/dist/vscode/TextDocument');

const tool = process.env.TQ571RES;
const sample = path.join(__dirname, '..', '..', '..', '..', 'tests', 'clients', 'TQ571RES.DAT');

// Each diagnostics collection the client makes, with a wait for a URI's diagnostics.
function mockDiagnostics() {
  const published = new Map();
  const waiting = [];
  vscode.languages.createDiagnosticCollection.mockImplementation((name) => ({
    name,
    set(uri, diagnostics) {
      published.set(uri.toString(), diagnostics || []);
      for (const w of waiting.splice(0)) w();
    },
    delete(uri) { published.delete(uri.toString()); },
    clear() { published.clear(); },
    forEach(callback) { published.forEach((d, uri) => callback(vscode.Uri.parse(uri), d, this)); },
    get(uri) { return published.get(uri.toString()); },
    has(uri) { return published.has(uri.toString()); },
    dispose() {},
  }));
  return async function diagnosticsOf(uri) {
    while (!(published.get(uri.toString()) || []).length) await new Promise((resolve) => waiting.push(resolve));
    return published.get(uri.toString());
  };
}

function mockOutput() {
  const lines = [];
  const channel = (name) => ({
    name,
    lines,
    append: (text) => lines.push(text),
    appendLine: (text) => lines.push(text),
    replace: () => {},
    clear: () => {},
    show: () => {},
    hide: () => {},
    dispose: () => {},
    trace: (text) => lines.push(text),
    debug: (text) => lines.push(text),
    info: (text) => lines.push(text),
    warn: (text) => lines.push(text),
    error: (text) => lines.push(text),
    onDidChangeLogLevel: new vscode.EventEmitter().event,
    logLevel: 0,
  });
  vscode.window.createOutputChannel.mockImplementation(channel);
  return lines;
}

// The tq571res.* settings; asked without a section, as the client asks
// for what it sends with workspace/didChangeConfiguration, they are the
// tq571res section's object, as in the editor.
function mockSettings(values) {
  vscode.workspace.getConfiguration.mockImplementation((section) => {
    const scope = section ? values : { tq571res: values };
    return {
      get: (key, fallback) => (key in scope ? scope[key] : fallback),
      has: (key) => key in scope,
      inspect: () => undefined,
      update: async () => {},
    };
  });
}

// The providers the client registers, by kind.
function mockProviders() {
  const providers = {};
  vscode.languages.match.mockImplementation((selector, document) =>
    [].concat(selector).some((s) => (typeof s === 'string' ? s : s.language) === document.languageId) ? 10 : 0);
  vscode.languages.registerCodeActionsProvider.mockImplementation((selector, provider) => {
    providers.codeActions = provider;
    return { dispose() {} };
  });
  return providers;
}

// The text once edit's changes to the document are made, last first.
function applied(document, edit) {
  let text = document.getText();
  const changes = edit.entries().flatMap(([uri, edits]) => (uri.toString() === document.uri.toString() ? edits : []));
  changes.sort((a, b) => document.offsetAt(b.range.start) - document.offsetAt(a.range.start));
  for (const change of changes) {
    text = text.slice(0, document.offsetAt(change.range.start)) + change.newText + text.slice(document.offsetAt(change.range.end));
  }
  return text;
}

const extension = require('../../extension');
let scratch;

beforeEach(() => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tq571res-vscode-'));
  vscode.workspace.textDocuments.length = 0;
});

afterEach(async () => {
  await extension.deactivate();
  fs.rmSync(scratch, { recursive: true, force: true });
});

function context() {
  return { subscriptions: [], asAbsolutePath: (relative) => path.join(__dirname, '..', '..', relative) };
}

function openDocument(file) {
  const document = MockTextDocument.create(vscode.Uri.file(file), fs.readFileSync(file, 'latin1'), 'tq571res');
  vscode.workspace.textDocuments.push(document);
  return document;
}

test('activation publishes the diagnostics of an opened file and its quick fix mends the line', async () => {
  expect(tool).toBeTruthy();
  const file = path.join(scratch, 'TQ571RES.DAT');
  fs.copyFileSync(sample, file);
  mockSettings({ path: tool, warn: [], noWarn: [] });
  mockOutput();
  const providers = mockProviders();
  const diagnosticsOf = mockDiagnostics();
  const document = openDocument(file);

  const running = await extension.activate(context());
  expect(running.isRunning()).toBe(true);

  const diagnostics = await diagnosticsOf(document.uri);
  const ignored = diagnostics.find((d) => d.code === 'ignored-line');
  expect(ignored).toBeDefined();
  expect(ignored.range.start.line).toBe(3);
  expect(ignored.severity).toBe(vscode.DiagnosticSeverity.Warning);
  expect(diagnostics.some((d) => d.code === 'unlinked-mode' && d.severity === vscode.DiagnosticSeverity.Error)).toBe(true);

  const actions = await providers.codeActions.provideCodeActions(
    document, ignored.range, { diagnostics: [ignored], triggerKind: 1, only: undefined },
    new vscode.CancellationTokenSource().token);
  const fix = actions.find((a) => a.kind && a.kind.value === 'quickfix' && a.edit);
  expect(fix).toBeDefined();
  expect(applied(document, fix.edit).split('\n')[3]).toBe('BusType=PCI');
});

test('the warnings asked for and left out reach the server', async () => {
  const file = path.join(scratch, 'TQ571RES.DAT');
  fs.copyFileSync(sample, file);
  mockSettings({ path: tool, noWarn: ['ignored-line'], warn: [] });
  mockOutput();
  mockProviders();
  const diagnosticsOf = mockDiagnostics();
  const document = openDocument(file);

  const running = await extension.activate(context());
  const codes = (await diagnosticsOf(document.uri)).map((d) => d.code);
  expect(codes).toContain('unlinked-mode');
  expect(codes).not.toContain('ignored-line');
});

test('the server is the program the path setting names, with the code page given', async () => {
  const log = path.join(scratch, 'started');
  const wrapper = path.join(scratch, 'my-tq571res');
  fs.writeFileSync(wrapper, `#!/bin/sh\necho "$@" >>'${log}'\nexec '${tool}' "$@"\n`, { mode: 0o755 });
  const file = path.join(scratch, 'TQ571RES.DAT');
  fs.copyFileSync(sample, file);
  mockSettings({ path: wrapper, codepage: 1250 });
  mockOutput();
  mockProviders();
  const diagnosticsOf = mockDiagnostics();
  const document = openDocument(file);

  const running = await extension.activate(context());
  const diagnostics = await diagnosticsOf(document.uri);
  expect(fs.readFileSync(log, 'utf8').trim()).toBe('lsp --stdio --codepage 1250');
  // In code page 1250 byte 0xC9 is É too; the name's trailing blank is still found.
  expect(diagnostics.find((d) => d.code === 'trailing-blank').message).toContain('Écran');
});

test('without a path the server is the binary the extension ships for the platform', async () => {
  const log = path.join(scratch, 'started');
  const name = process.platform === 'win32' ? 'tq571res.exe' : 'tq571res';
  const shipped = path.join(scratch, 'extension', 'bin', `${process.platform}-${process.arch}`, name);
  fs.mkdirSync(path.dirname(shipped), { recursive: true });
  fs.writeFileSync(shipped, `#!/bin/sh\necho shipped >>'${log}'\nexec '${tool}' "$@"\n`, { mode: 0o755 });
  const file = path.join(scratch, 'TQ571RES.DAT');
  fs.copyFileSync(sample, file);
  mockSettings({});
  mockOutput();
  mockProviders();
  const diagnosticsOf = mockDiagnostics();
  const document = openDocument(file);

  await extension.activate({ subscriptions: [], asAbsolutePath: (relative) => path.join(scratch, 'extension', relative) });
  await diagnosticsOf(document.uri);
  expect(fs.readFileSync(log, 'utf8').trim()).toBe('shipped');
});
