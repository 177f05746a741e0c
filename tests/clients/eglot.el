;;; eglot.el --- tq571res lsp under Emacs's Eglot, in batch  -*- lexical-binding: t -*-
;; Started by Eglot from the entry the README gives, on a scratch copy of
;; tests/clients/TQ571RES.DAT (TQ_DATA), the server (TQ571RES) must give its
;; diagnostics at their columns, quick fixes safe and unsafe, hover,
;; completion, definition, references and rename.  Any wrong answer ends Emacs with 1.

;; Debian's ELPA packages, as an interactive Emacs activates them.
(require 'package)
(package-activate-all)
(require 'eglot)
(require 'cl-lib)

(defvar tq-server (getenv "TQ571RES"))
(defvar tq-data (getenv "TQ_DATA"))
(defconst tq-wait-seconds 10)

(defun tq-fail (format-string &rest args)
  (princ (concat "eglot: " (apply #'format format-string args) "\n") #'external-debugging-output)
  (kill-emacs 1))

(defun tq-wait (predicate what)
  "Wait for PREDICATE, reading the server's messages meanwhile."
  (let ((deadline (+ (float-time) tq-wait-seconds)))
    (while (and (not (funcall predicate)) (< (float-time) deadline))
      (accept-process-output nil 0.05))
    (unless (funcall predicate) (tq-fail "no %s" what))))

;; The setup the README gives.
(define-derived-mode tq571res-data-mode fundamental-mode "TQ571RES")
(add-to-list 'auto-mode-alist '("TQ571RES\\.DAT\\'" . tq571res-data-mode))
(modify-coding-system-alist 'file "TQ571RES\\.DAT\\'" 'windows-1252)
(add-to-list 'eglot-server-programs `(tq571res-data-mode . (,tq-server "lsp")))

(defun tq-diagnostics ()
  "The diagnostics Eglot holds for the buffer, as (text . start)."
  (mapcar (lambda (d) (cons (flymake-diagnostic-text d) (flymake-diagnostic-beg d)))
          (append (flymake-diagnostics) eglot--diagnostics)))

(defun tq-diagnostic (code)
  (cl-find-if (lambda (d) (string-match-p (regexp-quote (format "[%s]" code)) (car d))) (tq-diagnostics)))

(defun tq-line-start (line)
  "Where LINE (from 0) starts."
  (save-excursion (goto-char (point-min)) (forward-line line) (point)))

(defun tq-request (method params)
  (eglot--signal-textDocument/didChange)
  (jsonrpc-request (eglot--current-server-or-lose) method params))

(defun tq-at (line column)
  "The request's position at LINE and COLUMN (characters, from 0)."
  (goto-char (+ (tq-line-start line) column))
  (eglot--TextDocumentPositionParams))

(defun tq-line (line)
  (save-excursion
    (goto-char (tq-line-start line))
    (buffer-substring-no-properties (point) (line-end-position))))

(condition-case err
    (progn
      (find-file tq-data)
      (unless (eq major-mode 'tq571res-data-mode) (tq-fail "the data file's mode is %s" major-mode))
      (apply #'eglot (eglot--guess-contact))
      (tq-wait (lambda () (tq-diagnostic "unlinked-mode")) "unlinked-mode diagnostic")
      ;; "Name=Écran ": the blank is the line's 11th character, and its UTF-16 column is 10.
      (let ((blank (tq-diagnostic "trailing-blank")))
        (unless (and blank (= (cdr blank) (+ (tq-line-start 6) 10)))
          (tq-fail "trailing-blank not at line 7, character 11: %S" blank)))
      ;; The safe quick fix of the indented key.
      (let* ((actions (eglot-code-actions (tq-line-start 3) (tq-line-start 4) "quickfix"))
             (fix (cl-find-if (lambda (a) (eq (plist-get a :isPreferred) t)) actions)))
        (unless fix (tq-fail "no safe quick fix: %S" actions))
        (eglot--apply-workspace-edit (plist-get fix :edit))
        (unless (equal (tq-line 3) "BusType=PCI") (tq-fail "the fix left line 4 as %S" (tq-line 3))))
      (eglot--signal-textDocument/didChange)
      (tq-wait (lambda () (not (tq-diagnostic "ignored-line"))) "end of ignored-line after its fix")
      ;; The unsafe one of the mistyped mode text, named so.
      (let* ((actions (eglot-code-actions (tq-line-start 7) (tq-line-start 8) "quickfix"))
             (fix (cl-find-if (lambda (a) (string-match-p "(unsafe" (plist-get a :title))) actions)))
        (unless fix (tq-fail "no unsafe quick fix for the mode text: %S" actions))
        (eglot--apply-workspace-edit (plist-get fix :edit))
        (unless (equal (tq-line 7) "Mode=T:640x480x60") (tq-fail "the fix left line 8 as %S" (tq-line 7))))
      (eglot--signal-textDocument/didChange)
      (tq-wait (lambda () (not (tq-diagnostic "unlinked-mode"))) "end of unlinked-mode after its fix")
      (let* ((hover (tq-request :textDocument/hover (tq-at 9 3)))
             (text (plist-get (plist-get hover :contents) :value)))
        (unless (and text (string-match-p "kHz horizontal" text) (string-match-p "DMT 0x04" text))
          (tq-fail "hover on the header tells no rates: %S" hover)))
      (let* ((completion (tq-request :textDocument/completion (tq-at 7 5)))
             (labels (mapcar (lambda (item) (plist-get item :label)) (plist-get completion :items))))
        (unless (member "T:800x600x60" labels) (tq-fail "completion offers %S" labels)))
      (let* ((definition (tq-request :textDocument/definition (tq-at 7 8)))
             (location (if (vectorp definition) (aref definition 0) definition)))
        (unless (equal (plist-get (plist-get (plist-get location :range) :start) :line) 9)
          (tq-fail "definition of the mode text: %S" definition)))
      (let ((references (tq-request :textDocument/references
                                    (append (tq-at 9 3) '(:context (:includeDeclaration t))))))
        (unless (= (length references) 2) (tq-fail "references of T:640x480x60: %S" references)))
      (goto-char (+ (tq-line-start 9) 3))
      (eglot-rename "T:640x480x75")
      (unless (and (equal (tq-line 7) "Mode=T:640x480x75")
                   (string-prefix-p "[T:640x480x75] " (tq-line 9)))
        (tq-fail "rename left %S and %S" (tq-line 7) (tq-line 9)))
      (princ "eglot: diagnostics, quick fixes, hover, completion, definition, references, rename: ok\n")
      (let ((eglot-autoshutdown t)) (eglot-shutdown (eglot--current-server-or-lose)))
      (kill-emacs 0))
  (error (tq-fail "%S" err)))

;;; eglot.el ends here
