// jest-mock-vscode's API, with the few classes the language client builds
// on that it lacks.
'use strict';

module.exports = function createMock(jest) {
  const vscode = require('jest-mock-vscode').createVSCodeMock(jest);
  class InlayHint {
    constructor(position, label, kind) {
      Object.assign(this, { position, label, kind });
    }
  }
  class Hover {
    constructor(contents, range) {
      this.contents = Array.isArray(contents) ? contents : [contents];
      this.range = range;
    }
  }
  class CancellationTokenSource {
    constructor() {
      const emitter = new vscode.EventEmitter();
      this.token = { isCancellationRequested: false, onCancellationRequested: emitter.event };
      this.cancel = () => {
        this.token.isCancellationRequested = true;
        emitter.fire();
      };
      this.dispose = () => emitter.dispose();
    }
  }
  class CancellationError extends Error {}
  // Whatever the client registers can be disposed of when it stops.
  for (const namespace of [vscode.languages, vscode.commands, vscode.workspace, vscode.window]) {
    for (const [name, value] of Object.entries(namespace)) {
      if (name.startsWith('register') && value && value.mockImplementation) value.mockImplementation(() => new vscode.Disposable(() => {}));
    }
  }
  const CodeActionTriggerKind = { Invoke: 1, Automatic: 2 };
  const env = { appName: 'Visual Studio Code', language: 'en', machineId: 'test', sessionId: 'test', uiKind: 1 };
  return { ...vscode, InlayHint, Hover, CancellationTokenSource, CancellationError, CodeActionTriggerKind, env, version: '1.90.0' };
};
