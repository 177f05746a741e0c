-- tq571res lsp under Neovim's own client (0.7), headless: started with
-- vim.lsp.start_client and attached to the data file's buffer, it must give
-- diagnostics at their columns, a quick fix that clears its diagnostic, a
-- typed edit that clears another, hover, completion, definition and rename.
-- TQ571RES is the tool, TQ_DATA a scratch copy of tests/clients/TQ571RES.DAT.
local server = os.getenv('TQ571RES')
local data = os.getenv('TQ_DATA')
local wait_ms = 10000

local function fail(message)
  io.stderr:write('neovim: ' .. message .. '\n')
  vim.cmd('cquit 1')
end

local function code_of(d)
  return d.code or (d.user_data and d.user_data.lsp and d.user_data.lsp.code)
end

local function diagnostic(code)
  for _, d in ipairs(vim.diagnostic.get(0)) do
    if code_of(d) == code then return d end
  end
  return nil
end

vim.cmd('edit ' .. vim.fn.fnameescape(data))
local id = vim.lsp.start_client({
  name = 'tq571res',
  cmd = { server, 'lsp' },
  root_dir = vim.fn.fnamemodify(data, ':h'),
})
if not id then fail('the server did not start') end
vim.lsp.buf_attach_client(0, id)
local client = vim.lsp.get_client_by_id(id)

if not vim.wait(wait_ms, function() return diagnostic('unlinked-mode') ~= nil end, 20) then
  fail('no unlinked-mode diagnostic arrived')
end
-- "Name=Écran ": the blank stands after a character of two UTF-8 bytes and
-- one UTF-16 unit; Neovim places it by the server's UTF-16 column.
local blank = diagnostic('trailing-blank')
if not blank or blank.lnum ~= 6 or blank.col ~= 11 then
  fail('trailing-blank not at line 7, byte 11: ' .. vim.inspect(blank))
end
local unlinked = diagnostic('unlinked-mode')
if unlinked.lnum ~= 7 or unlinked.col ~= 5 or unlinked.end_col ~= 16 then
  fail('unlinked-mode not over the mode text: ' .. vim.inspect(unlinked))
end

local function request(method, params)
  local answer, err = client.request_sync(method, params, wait_ms, 0)
  if not answer or answer.err then fail(method .. ': ' .. vim.inspect(err or answer.err)) end
  return answer.result
end

local function at(line, character)
  return { textDocument = vim.lsp.util.make_text_document_params(0), position = { line = line, character = character } }
end

-- The quick fix of the indented key, applied as Neovim applies edits.
local actions = request('textDocument/codeAction', {
  textDocument = vim.lsp.util.make_text_document_params(0),
  range = { start = { line = 3, character = 0 }, ['end'] = { line = 3, character = 0 } },
  context = { diagnostics = {} },
})
local fix
for _, action in ipairs(actions or {}) do
  if action.kind == 'quickfix' and action.isPreferred then fix = action end
end
if not fix then fail('no safe quick fix for the indented key: ' .. vim.inspect(actions)) end
vim.lsp.util.apply_workspace_edit(fix.edit, client.offset_encoding)
if vim.api.nvim_buf_get_lines(0, 3, 4, true)[1] ~= 'BusType=PCI' then fail('the fix did not mend line 4') end
if not vim.wait(wait_ms, function() return diagnostic('ignored-line') == nil end, 20) then
  fail('ignored-line stayed after its fix')
end

-- "Mode=T:640x48x60" typed right: a 0 after the 48.
vim.api.nvim_win_set_cursor(0, { 8, 12 })
vim.api.nvim_feedkeys(vim.api.nvim_replace_termcodes('a0<Esc>', true, false, true), 'x', false)
if vim.api.nvim_buf_get_lines(0, 7, 8, true)[1] ~= 'Mode=T:640x480x60' then fail('the typed edit did not land') end
if not vim.wait(wait_ms, function() return diagnostic('unlinked-mode') == nil end, 20) then
  fail('unlinked-mode stayed after the typed edit')
end

local hover = request('textDocument/hover', at(7, 9))
local text = hover and hover.contents and hover.contents.value or ''
if not text:find('640 x 480 at 59.93 Hz', 1, true) or not text:find('kHz horizontal', 1, true) then
  fail('hover on the mode text gives no rates: ' .. text)
end

-- A second mode line, completed with the timing that no monitor lists yet.
vim.api.nvim_buf_set_lines(0, 8, 8, true, { 'Mode=' })
-- Neovim hears of its own change on the next turn of its loop.
vim.wait(300, function() return false end)
local completion = request('textDocument/completion', at(8, 5))
local labels = {}
for _, item in ipairs(completion.items or completion) do labels[item.label] = true end
if not labels['T:800x600x60'] then fail('completion does not offer T:800x600x60: ' .. vim.inspect(completion)) end
vim.api.nvim_buf_set_lines(0, 8, 9, true, {})
vim.wait(300, function() return false end)

local definition = request('textDocument/definition', at(7, 9))
local target = definition[1] or definition
if not target.range or target.range.start.line ~= 9 then
  fail('definition of T:640x480x60 is not its header: ' .. vim.inspect(definition))
end

local rename = request('textDocument/rename', vim.tbl_extend('force', at(9, 3), { newName = 'T:640x480x75' }))
vim.lsp.util.apply_workspace_edit(rename, client.offset_encoding)
if vim.api.nvim_buf_get_lines(0, 7, 8, true)[1] ~= 'Mode=T:640x480x75' or
    vim.api.nvim_buf_get_lines(0, 9, 10, true)[1]:sub(1, 15) ~= '[T:640x480x75] ' then
  fail('rename did not change the mode line and the header: ' .. vim.inspect(vim.api.nvim_buf_get_lines(0, 7, 10, true)))
end

io.stdout:write('neovim: diagnostics, quick fix, typed edit, hover, completion, definition, rename: ok\n')
vim.lsp.stop_client(id)
vim.wait(2000, function() return vim.lsp.client_is_stopped(id) end, 20)
vim.cmd('qall!')
