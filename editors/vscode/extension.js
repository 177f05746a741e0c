// Starts tq571res lsp for the data files VS Code opens, with check's
// settings from the tq571res.* settings.
'use strict';

const fs = require('fs');
const path = require('path');
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

const kSection = 'tq571res';
// A change of these needs a new server; warn and noWarn reach the running one.
const kRestartSettings = ['path', 'codepage'];

let client;

// The program: the setting, else the binary the extension ships for this
// platform, else tq571res on PATH.
function serverProgram(context, settings) {
  const given = settings.get('path', '');
  if (given) return given;
  const name = process.platform === 'win32' ? 'tq571res.exe' : 'tq571res';
  const shipped = context.asAbsolutePath(path.join('bin', `${process.platform}-${process.arch}`, name));
  return fs.existsSync(shipped) ? shipped : 'tq571res';
}

function serverOptions(context, settings) {
  const args = ['lsp', '--stdio'];
  const codepage = settings.get('codepage', null);
  if (codepage) args.push('--codepage', String(codepage));
  // No transport named: the client would add a --stdio of its own.
  return { command: serverProgram(context, settings), args };
}

function checkSettings(settings) {
  return { warn: settings.get('warn', []), noWarn: settings.get('noWarn', []) };
}

async function startClient(context) {
  const settings = vscode.workspace.getConfiguration(kSection);
  client = new LanguageClient(kSection, 'tq571res', serverOptions(context, settings), {
    documentSelector: [{ language: 'tq571res' }],
    initializationOptions: checkSettings(settings),
    synchronize: { configurationSection: kSection },
  });
  await client.start();
  return client;
}

async function activate(context) {
  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration(async (event) => {
      if (!kRestartSettings.some((name) => event.affectsConfiguration(`${kSection}.${name}`))) return;
      await stopClient();
      await startClient(context);
    }),
    { dispose: stopClient },
  );
  return startClient(context);
}

async function stopClient() {
  const running = client;
  client = undefined;
  if (running && running.needsStop()) await running.stop();
}

module.exports = { activate, deactivate: stopClient, serverOptions };
