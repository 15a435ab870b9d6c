object F: TForm
  ClientWidth = 120
  ClientHeight = 40
  object O: TOrbel
    Left = 4
    Top = 4
    Width = 100
    Height = 17
    Radio = True
    Checked = True
    Caption = '&Radio'
    Font.Height = -20
    NormalColors.Gradient.StoredString = 'H•2•0•255•1000•65280•'
  end
  object G: TGroupBox
    Left = 0
    Top = 20
    Width = 60
    Height = 20
    Caption = 'Group'
  end
end
